#pragma once
// The server settings: the trading servers, the market-data servers of each
// broker id and the global servers of the configuration, in three grids, and
// the market-data interface type. Broker ids added or deleted and market rows
// edited by double click change the configuration at once (Cancel keeps
// them); the trading list, the global list, market-row deletions and the type
// change at OK. The caller takes the trading list (GetServers) and saves.
// User-interface thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "SortedComboList.h"

class CKelvoReportRow;
class CServerEditDlg;
class ConfigObject;
class KelvoPrompt;
class Kelvo_Log;
class Md;
class MdServerGroup;
class ServerEntry;

class CAddrDlg {
 public:
  static constexpr int kTradeGridId = 2;
  static constexpr int kMarketGridId = 3;
  static constexpr int kGlobalGridId = 4;
  // Runs the row editor modally: 1 for OK, 2 for Cancel.
  using EditorRunner = std::function<int(CServerEditDlg&)>;

  // All borrowed; md may be null (nothing is told of the type then).
  CAddrDlg(ConfigObject& config, Md* md, Kelvo_Log* log, KelvoPrompt& prompt);
  ~CAddrDlg();
  CAddrDlg(const CAddrDlg&) = delete;
  CAddrDlg& operator=(const CAddrDlg&) = delete;

  void SetEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }
  void OnInitDialog();

  CKelvoReportControl& GetGrid(int gridId);
  // The broker-id combo: its entries and its edit text.
  const SortedComboList& GetBrokerIds() const { return m_brokerIds; }
  std::string m_strBrokerText;
  // Radio buttons: true "Kelvo", false "CTP".
  bool m_bKelvo = false;
  static const char* const kHints[3];

  void OnAddBrokerId();
  void OnDeleteBrokerId();
  // Another entry chosen in the combo.
  void OnSelectBrokerId(const std::string& brokerId);
  // row null: a double click on empty space.
  void OnGridDoubleClick(int gridId, CKelvoReportRow* row);
  // The grid has no key notification: the widget hands the Delete key here.
  void OnGridDeleteKey(int gridId);
  void OnOK();

  // Built at OK; the dialog keeps owning them.
  const std::vector<std::unique_ptr<ServerEntry>>& GetServers() const { return m_servers; }
  MdServerGroup* GetCurrentGroup() const { return m_pCurrentGroup; }

 private:
  void FillMarketGrid();
  void MakeDefaultCurrent();
  void RebuildCurrentGroup();
  MdServerGroup* FindGroup(const std::string& brokerId) const;

  ConfigObject& m_config;
  Md* m_pMd;
  Kelvo_Log* m_pLog;
  KelvoPrompt& m_prompt;
  EditorRunner m_runEditor;
  CKelvoReportControl m_tradeGrid;
  CKelvoReportControl m_marketGrid;
  CKelvoReportControl m_globalGrid;
  SortedComboList m_brokerIds;
  MdServerGroup* m_pCurrentGroup = nullptr;
  std::vector<std::unique_ptr<ServerEntry>> m_servers;
};
