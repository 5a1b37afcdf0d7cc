/*
 * Decides which settings page belongs to which tree item. One static table of items feeds the
 * tree, the captions and the page lookup, and the host's platform decides which of the items are
 * inserted. The start item has to be set before OnInitDialog, which loads the pages first and only
 * then picks the one to show. Later selections run through OnSelectionChanged, which also tells
 * the list-style page which pane to edit.
 */
#include "CConfigDlg.h"

#include <algorithm>

#include "PublicData.h"
#include "SettingsHost.h"

const std::vector<int>& CConfigDlg::PageOrder() {
  static const std::vector<int> order = {kPaneVisibility, kListStyle,     kSystem,      kRiskThresholds, kSoundNotices,
                                         kForceCloseMode, kMarginRates, kPriceTypes, kMessageKeywords};
  return order;
}

const std::vector<CConfigDlg::Item>& CConfigDlg::Items() {
  // A parent must stand before its children, because the widget looks up the parent's node while
  // it makes the child. Item ids and pane ids differ: item 5 edits pane 3, item 17 edits pane 16.
  static const std::vector<Item> items = {
      {0, -1, kRiskThresholds, 0, "风险配置", true},
      {21, 0, kForceCloseMode, 0, "停板交易限制", true},
      {23, 0, kPriceTypes, 0, "风险试算配置", true},
      {24, 23, kPriceTypes, 0, "价格类型", true},
      {25, 23, kMarginRates, 0, "保证金率", true},
      {1, -1, kPaneVisibility, 0, "面板配置", true},
      {20, 1, kPaneVisibility, 0, "面板显示", true},
      {2, 1, kListStyle, 1, "操作账户", true},
      {3, 1, kListStyle, 2, "资金账户", true},
      {4, 1, kListStyle, 4, "当前持仓", true},
      {5, 1, kListStyle, 3, "出现风险账户", true},
      {6, 1, kListStyle, 5, "本地报单", true},
      {7, 1, kListStyle, 6, "所有报单", true},
      {8, 1, kListStyle, 7, "行情", true},
      {9, 1, kListStyle, 8, "持仓明细", true},
      {10, 1, kListStyle, 9, "异常提示", true},
      {12, 1, kListStyle, 10, "成交明细", true},
      {13, 1, kListStyle, 13, "产品", true},
      {14, 1, kListStyle, 14, "报单审核", false},
      {16, 1, kListStyle, 15, "风控方案", false},
      {17, 1, kListStyle, 16, "持仓筛选", true},
      {18, 1, kListStyle, 12, "资金账户总持仓", true},
      {19, 1, kListStyle, 11, "操作账户总持仓", true},
      {22, 1, kListStyle, 18, "停板风险账户", true},
      {26, 1, kListStyle, 19, "风险试算", true},
      {28, 1, kListStyle, 21, "操作账户风控方案", false},
      {29, 1, kListStyle, 22, "资金账户持仓量监控", false},
      {30, 1, kListStyle, 23, "资金账户周交易量监控", false},
      {32, 1, kListStyle, 25, "资金账户申报费监控面板", true},
      {11, -1, kSystem, 0, "系统设置", true},
      {15, -1, kSoundNotices, 0, "提示音设置", true},
      {31, -1, kMessageKeywords, 0, "异常信息设置", true},
  };
  return items;
}

const CConfigDlg::Item* CConfigDlg::FindItem(int id) {
  for (const Item& item : Items())
    if (item.id == id) return &item;
  return nullptr;
}

CConfigDlg::CConfigDlg(SettingsHost& host)
    : m_host(host),
      m_paneSet(host),
      m_listStyle(host),
      m_systemSet(host),
      m_riskConfig(host),
      m_forceClose(host),
      m_priceType(host),
      m_msgFilter(host) {
  // Asked for only once, here: without a sound manager at this moment the sound page has no model
  // for the dialog's whole life.
  if (CTipSoundManager* sounds = host.GetSoundManager())
    m_soundNotice = std::make_unique<CSetSoundNoticeDlg>(*sounds, *host.GetPrompt(), *host.GetFilePicker(),
                                                         host.GetSoundFolder());
}

std::vector<CConfigDlg::TreeItem> CConfigDlg::BuildTree() {
  const bool group = m_host.GetPublicData()->IsGroupPlatform();
  std::vector<TreeItem> tree;
  // The widget calls BuildTree and OnInitDialog calls it again; without the clearing each id would
  // be listed twice.
  m_inserted.clear();
  for (const Item& item : Items()) {
    // On a group platform this drops items 14, 16, 28, 29 and 30; none of them is a parent, so no
    // child loses its node.
    if (group && !item.groupPlatformToo) continue;
    tree.push_back({item.id, item.parent});
    m_inserted.push_back(item.id);
  }
  return tree;
}

bool CConfigDlg::IsInserted(int id) const {
  return std::find(m_inserted.begin(), m_inserted.end(), id) != m_inserted.end();
}

const char* CConfigDlg::GetItemText(int id) const {
  if (id == 13 && m_host.GetPublicData()->IsGroupPlatform()) return "资金账户分组";
  const Item* item = FindItem(id);
  return item != nullptr ? item->text : "";
}

CConfigDlg::Opening CConfigDlg::OnInitDialog() {
  // m_inserted must be filled before IsInserted is asked below, and the list-style page must hold
  // its panes before a selection can reach SelectView.
  BuildTree();
  m_paneSet.LoadPanes();
  m_listStyle.OnInitDialog();
  m_systemSet.OnInitDialog();
  m_riskConfig.OnInitDialog();
  m_forceClose.OnInitDialog();
  m_priceType.OnInitDialog();
  m_msgFilter.LoadKeywords();

  // These items need no pane choice, so their page is shown without a selection. All six are in
  // Items, so FindItem cannot give null here.
  static const int kShownDirectly[] = {0, 1, 11, 15, 20, 31};
  if (std::find(std::begin(kShownDirectly), std::end(kShownDirectly), m_nStartItem) != std::end(kShownDirectly)) {
    m_nShownPage = FindItem(m_nStartItem)->page;
    return {m_nShownPage, -1};
  }
  if (!IsInserted(m_nStartItem)) {
    // An item absent on this platform has no tree item to select.
    m_nShownPage = kPaneVisibility;
    return {m_nShownPage, -1};
  }
  // Start item 5, for example, selects pane 3 on the list-style page and gives page 142 with
  // selected item 5.
  return {OnSelectionChanged(m_nStartItem), m_nStartItem};
}

int CConfigDlg::OnSelectionChanged(int item) {
  const Item* found = FindItem(item);
  // Reset first, so an unknown item leaves 0, which means no page.
  m_nShownPage = 0;
  if (found == nullptr) return 0;
  if (found->page == kListStyle) m_listStyle.SelectView(found->pane);
  m_nShownPage = found->page;
  return m_nShownPage;
}
