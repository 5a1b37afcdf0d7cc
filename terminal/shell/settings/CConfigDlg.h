#pragma once
// The settings dialog: a tree of settings items and, beside it, the page of
// the chosen item. Each page stores and applies its own settings; the dialog
// itself stores nothing, and Enter does not close it.
#include <memory>
#include <vector>

#include "CForceCloseModeDlg.h"
#include "CListStyleSetDlg.h"
#include "CMsgFilterSetDlg.h"
#include "CPaneSetDlg.h"
#include "CPriceTypeSetDlg.h"
#include "CRiskConfigSetDlg.h"
#include "CSetSoundNoticeDlg.h"
#include "CSystemSetDlg.h"

class SettingsHost;

class CConfigDlg {
 public:
  static constexpr int kDialogId = 140;
  // The pages, by dialog id, in the order they are made.
  static constexpr int kPaneVisibility = 141;
  static constexpr int kListStyle = 142;
  static constexpr int kSystem = 144;
  static constexpr int kRiskThresholds = 163;
  static constexpr int kSoundNotices = 201;
  static constexpr int kForceCloseMode = 249;
  static constexpr int kMarginRates = 253;
  static constexpr int kPriceTypes = 273;
  static constexpr int kMessageKeywords = 257;
  static const std::vector<int>& PageOrder();

  struct Item {
    int id;
    int parent;  // -1 at the top level
    int page;    // dialog id
    int pane;    // of the list-style page; 0 for other pages
    const char* text;
    bool groupPlatformToo;  // inserted on a group platform as well
  };
  // In tree order.
  static const std::vector<Item>& Items();
  static const Item* FindItem(int id);

  struct TreeItem {
    int id;
    int parent;
  };

  // What opening showed: a page directly, or a tree item selected (whose
  // selection then showed its page).
  struct Opening {
    int page;
    int selectedItem;  // -1 when none was selected
  };

  explicit CConfigDlg(SettingsHost& host);

  void SetStartItem(int item) { m_nStartItem = item; }
  int GetStartItem() const { return m_nStartItem; }

  // The items inserted on this platform, in insertion order.
  std::vector<TreeItem> BuildTree();
  bool IsInserted(int id) const;
  const char* GetItemText(int id) const;

  // Makes the pages (each reads what it shows) and shows the start item's page.
  Opening OnInitDialog();
  // The tree's selection moved to item; the page now shown, 0 for none.
  int OnSelectionChanged(int item);
  int GetShownPage() const { return m_nShownPage; }

  CPaneSetDlg& GetPaneSetDlg() { return m_paneSet; }
  CListStyleSetDlg& GetListStyleSetDlg() { return m_listStyle; }
  CSystemSetDlg& GetSystemSetDlg() { return m_systemSet; }
  CRiskConfigSetDlg& GetRiskConfigSetDlg() { return m_riskConfig; }
  CForceCloseModeDlg& GetForceCloseModeDlg() { return m_forceClose; }
  CPriceTypeSetDlg& GetPriceTypeSetDlg() { return m_priceType; }
  CMsgFilterSetDlg& GetMsgFilterSetDlg() { return m_msgFilter; }
  // Null while the host has no sound manager.
  CSetSoundNoticeDlg* GetSoundNoticeDlg() { return m_soundNotice.get(); }

 private:
  SettingsHost& m_host;
  CPaneSetDlg m_paneSet;
  CListStyleSetDlg m_listStyle;
  CSystemSetDlg m_systemSet;
  CRiskConfigSetDlg m_riskConfig;
  CForceCloseModeDlg m_forceClose;
  CPriceTypeSetDlg m_priceType;
  CMsgFilterSetDlg m_msgFilter;
  std::unique_ptr<CSetSoundNoticeDlg> m_soundNotice;
  int m_nStartItem = 1;
  std::vector<int> m_inserted;
  int m_nShownPage = 0;
};
