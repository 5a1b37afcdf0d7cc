/*
 * Shows the configured servers as rows of text in three grids and turns the rows back into server
 * entries. OnInitDialog fills the grids, a double click edits or adds a row, and OnOK reads the
 * grids back, leaving out rows with an empty cell. The market grid belongs to the group
 * m_pCurrentGroup points to, a borrowed pointer into the configuration's group list, so code that
 * switches or deletes a group must move the pointer and refill the grid together. FillGrid
 * appends, so a grid has to be emptied before it is filled again.
 */
#include "CAddrDlg.h"

#include <cstdlib>
#include <string>

#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CServerEditDlg.h"
#include "ConfigObject.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "Md.h"
#include "MdServerGroup.h"
#include "ReportColumnTable.h"
#include "ServerEntry.h"

namespace {

constexpr int kEditorOk = 1;

void AddRow(CKelvoReportControl& grid, const std::vector<std::string>& texts) {
  auto* record = new CKelvoReportRecord();
  for (const std::string& text : texts) record->AddItem(new CKelvoReportRecordItem(text.c_str()));
  grid.AddRecord(record);
}

// The cells of a record, in column order.
std::vector<std::string> RowTexts(const CKelvoReportRecord& record) {
  std::vector<std::string> texts;
  for (int i = 0; i < record.GetItemCount(); ++i) texts.push_back(record.GetItem(i)->GetCaption());
  return texts;
}

void SetRowTexts(CKelvoReportRecord& record, const std::vector<std::string>& texts) {
  // The shorter of the two counts sets the limit; surplus cells keep their caption and surplus
  // texts are ignored.
  for (int i = 0; i < record.GetItemCount() && i < static_cast<int>(texts.size()); ++i)
    record.GetItem(i)->SetCaption(texts[static_cast<size_t>(i)]);
}

bool AllFilled(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    if (text.empty()) return false;
  return true;
}

// name, protocol, address, port; without the name for the market grid.
std::vector<std::string> EntryTexts(const ServerEntry& entry, bool withName) {
  std::vector<std::string> texts;
  if (withName) texts.push_back(entry.m_strName.c_str());
  texts.push_back(entry.m_strProtocol.c_str());
  texts.push_back(entry.m_strAddress.c_str());
  texts.push_back(std::to_string(entry.m_nPort));
  return texts;
}

// Reads the texts in the order EntryTexts writes them: protocol, address and port are at 0, 1 and
// 2 without a name, and at 1, 2 and 3 with one. The indexes are not checked, so the caller must
// pass three or four texts to match withName. A port text that does not start with a number
// becomes 0.
std::unique_ptr<ServerEntry> EntryOf(const std::vector<std::string>& texts, bool withName) {
  auto entry = std::make_unique<ServerEntry>();
  size_t at = 0;
  if (withName) entry->m_strName = texts[at++].c_str();
  entry->m_strProtocol = texts[at++].c_str();
  entry->m_strAddress = texts[at++].c_str();
  entry->m_nPort = std::atoi(texts[at].c_str());
  return entry;
}

void FillGrid(CKelvoReportControl& grid, const std::vector<std::unique_ptr<ServerEntry>>& entries, bool withName) {
  for (const auto& entry : entries) AddRow(grid, EntryTexts(*entry, withName));
}

}  // namespace

const char* const CAddrDlg::kHints[3] = {"双击某行——修改", "单击某行，按Delete——删除", "空白处双击——增加"};

CAddrDlg::CAddrDlg(ConfigObject& config, Md* md, Kelvo_Log* log, KelvoPrompt& prompt)
    : m_config(config), m_pMd(md), m_pLog(log), m_prompt(prompt) {
  m_tradeGrid.SetControlId(kTradeGridId);
  m_marketGrid.SetControlId(kMarketGridId);
  m_globalGrid.SetControlId(kGlobalGridId);
}

CAddrDlg::~CAddrDlg() = default;

CKelvoReportControl& CAddrDlg::GetGrid(int gridId) {
  if (gridId == kMarketGridId) return m_marketGrid;
  // Any id other than the market or global one gives the trade grid.
  return gridId == kGlobalGridId ? m_globalGrid : m_tradeGrid;
}

void CAddrDlg::OnInitDialog() {
  // The columns must keep the order of EntryTexts, since cells are read back by position.
  const std::vector<DeclaredColumn> named = {{"名称", 50}, {"协议", 50}, {"地址", 200}, {"端口", 50}};
  AddColumns(m_tradeGrid, named);
  AddColumns(m_marketGrid, {{"协议", 50}, {"地址", 200}, {"端口", 50}});
  AddColumns(m_globalGrid, named);

  FillGrid(m_tradeGrid, m_config.m_Servers, true);
  m_tradeGrid.Populate();
  for (size_t i = 0; i < m_config.m_MdServerGroups.size(); ++i) {
    const MdServerGroup& group = *m_config.m_MdServerGroups[i];
    // Compares with the previous group only: ids A, A, B are added as A and B, while A, B, A
    // causes three additions.
    if (i == 0 || group.m_strBrokerId != m_config.m_MdServerGroups[i - 1]->m_strBrokerId)
      m_brokerIds.AddString(group.m_strBrokerId.c_str());
    if (group.m_bDefault) m_strBrokerText = group.m_strBrokerId.c_str();
  }
  FillGrid(m_globalGrid, m_config.m_GLServers, true);
  m_globalGrid.Populate();
  MakeDefaultCurrent();
  m_bKelvo = m_config.m_nMdCnType == 1;
}

MdServerGroup* CAddrDlg::FindGroup(const std::string& brokerId) const {
  for (const auto& group : m_config.m_MdServerGroups)
    if (brokerId == group->m_strBrokerId.c_str()) return group.get();
  return nullptr;
}

void CAddrDlg::FillMarketGrid() {
  if (m_pCurrentGroup == nullptr) return;
  FillGrid(m_marketGrid, m_pCurrentGroup->m_Servers, false);
}

// Every group flagged default becomes current in turn; the grid shows their servers.
void CAddrDlg::MakeDefaultCurrent() {
  for (const auto& group : m_config.m_MdServerGroups) {
    if (!group->m_bDefault) continue;
    m_pCurrentGroup = group.get();
    m_strBrokerText = group->m_strBrokerId.c_str();
    FillMarketGrid();
  }
  // Runs even when no group is the default, so that a grid emptied by the caller is redrawn empty.
  m_marketGrid.Populate();
}

void CAddrDlg::RebuildCurrentGroup() {
  if (m_pCurrentGroup == nullptr) return;
  // The group's servers are replaced as a whole, so the grid must already show this group's rows;
  // otherwise another group's servers would be written into it.
  m_pCurrentGroup->ClearServers();
  CKelvoReportRecords& records = *m_marketGrid.GetRecords();
  for (int i = 0; i < records.GetCount(); ++i) {
    const std::vector<std::string> texts = RowTexts(*records.GetAt(i));
    if (AllFilled(texts)) m_pCurrentGroup->AddServer(EntryOf(texts, false).release());
  }
}

void CAddrDlg::OnAddBrokerId() {
  const std::string brokerId = m_strBrokerText;
  if (FindGroup(brokerId) != nullptr) {
    m_prompt.Warning("不能添加重复的BrokerID", "服务器设置");
    return;
  }
  // Clearing the old flags first leaves the new group as the single default.
  for (const auto& group : m_config.m_MdServerGroups) group->m_bDefault = 0;
  auto group = std::make_unique<MdServerGroup>();
  group->m_strBrokerId = brokerId.c_str();
  group->m_bDefault = 1;
  // Taken before the move below empties the local pointer. The group itself stays where it is in
  // memory, even when the vector grows, so the address remains valid.
  m_pCurrentGroup = group.get();
  m_config.m_MdServerGroups.push_back(std::move(group));
  m_brokerIds.AddString(brokerId);
  m_marketGrid.GetRecords()->RemoveAll();
  m_marketGrid.Populate();
}

void CAddrDlg::OnDeleteBrokerId() {
  const std::string brokerId = m_strBrokerText;
  auto& groups = m_config.m_MdServerGroups;
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (brokerId != (*it)->m_strBrokerId.c_str()) continue;
    // The erase below destroys the group, so a pointer to it has to be dropped first;
    // MakeDefaultCurrent then picks the next one.
    if (it->get() == m_pCurrentGroup) m_pCurrentGroup = nullptr;
    groups.erase(it);
    m_prompt.Information("删除成功!", "服务器设置");
    break;
  }
  // Emptied before MakeDefaultCurrent, which would otherwise append its rows to the old ones.
  m_marketGrid.GetRecords()->RemoveAll();
  m_brokerIds.DeleteString(m_brokerIds.FindStringExact(brokerId));
  m_strBrokerText.clear();
  // Gives MakeDefaultCurrent a group to show. When no group is left, the broker text and the grid
  // stay empty.
  if (!groups.empty()) groups.front()->m_bDefault = 1;
  MakeDefaultCurrent();
}

void CAddrDlg::OnSelectBrokerId(const std::string& brokerId) {
  m_strBrokerText = brokerId;
  MdServerGroup* chosen = FindGroup(brokerId);
  // An id that no group has leaves chosen null: all default flags go to 0, there is no current
  // group and the grid stays empty.
  for (const auto& group : m_config.m_MdServerGroups) group->m_bDefault = group.get() == chosen ? 1 : 0;
  m_pCurrentGroup = chosen;
  m_marketGrid.GetRecords()->RemoveAll();
  FillMarketGrid();
  m_marketGrid.Populate();
}

void CAddrDlg::OnGridDoubleClick(int gridId, CKelvoReportRow* row) {
  CKelvoReportControl& grid = GetGrid(gridId);
  const bool market = gridId == kMarketGridId;
  CKelvoReportRecord* record = row != nullptr ? row->GetRecord() : nullptr;
  CServerEditDlg editor(m_prompt);
  editor.m_bWithoutName = market;
  editor.m_bAddMode = record == nullptr && !market;
  if (record != nullptr) {
    const std::vector<std::string> texts = RowTexts(*record);
    // Steps through the cells in column order; market rows have no name, so their protocol is at 0
    // instead of 1.
    size_t at = 0;
    if (!market) editor.m_strName = texts[at++];
    editor.m_strProtocol = texts[at++];
    editor.m_strAddress = texts[at++];
    editor.m_strPort = texts[at];
  }
  editor.OnInitDialog();
  // Without an editor runner the double click counts as cancelled.
  const bool ok = m_runEditor && m_runEditor(editor) == kEditorOk;
  if (ok) {
    std::vector<std::string> texts;
    if (!market) texts.push_back(editor.m_strName);
    texts.push_back(editor.m_strProtocol);
    texts.push_back(editor.m_strAddress);
    // Digits only: a leading zero goes, as the integer the row stands for.
    texts.push_back(std::to_string(std::atoi(editor.m_strPort.c_str())));
    if (record != nullptr)
      SetRowTexts(*record, texts);
    else
      AddRow(grid, texts);
    grid.Populate();
  }
  // Done after a cancelled edit as well, so market rows removed earlier with the Delete key also
  // leave the group here.
  if (market) RebuildCurrentGroup();
}

void CAddrDlg::OnGridDeleteKey(int gridId) {
  CKelvoReportControl& grid = GetGrid(gridId);
  CKelvoReportRow* row = grid.GetFocusedRow();
  if (row == nullptr || row->GetRecord() == nullptr) return;
  // Changes the grid alone; the configuration or the trading list follows when the rows are next
  // read back.
  grid.GetRecords()->RemoveRecord(row->GetRecord());
  grid.Populate();
}

void CAddrDlg::OnOK() {
  // Starts from empty so that a second OK does not double the list.
  m_servers.clear();
  CKelvoReportRecords& trade = *m_tradeGrid.GetRecords();
  for (int i = 0; i < trade.GetCount(); ++i) {
    const std::vector<std::string> texts = RowTexts(*trade.GetAt(i));
    if (AllFilled(texts)) m_servers.push_back(EntryOf(texts, true));
  }
  RebuildCurrentGroup();
  // Matches by broker id, not by address, so groups that share the current id all become default.
  // With no current group, none does.
  for (const auto& group : m_config.m_MdServerGroups)
    group->m_bDefault = m_pCurrentGroup != nullptr && group->m_strBrokerId == m_pCurrentGroup->m_strBrokerId ? 1 : 0;
  m_config.m_GLServers.clear();
  CKelvoReportRecords& global = *m_globalGrid.GetRecords();
  for (int i = 0; i < global.GetCount(); ++i) {
    const std::vector<std::string> texts = RowTexts(*global.GetAt(i));
    if (AllFilled(texts)) m_config.m_GLServers.push_back(EntryOf(texts, true));
  }
  m_config.m_nMdCnType = m_bKelvo ? 1 : 0;
  if (m_pMd != nullptr) m_pMd->SetMdType(m_config.m_nMdCnType);
  if (m_pLog != nullptr) m_pLog->Trace(3, "[UI] AddrDlg MdType:%d", m_config.m_nMdCnType);
}
