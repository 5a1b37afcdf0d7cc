/*
 * Loads the alert thresholds and profit ratios into the page, takes the user's edits and writes
 * them back on Apply. Each grid row points to a RiskConfigRecord owned by m_records, and that
 * record, not the cell text, is what gets saved. A cell edit reaches it in two steps: the click
 * notes the row in m_pLastClicked, and the UM_FindAccount message posted at the end of the edit
 * makes OnCellEdited copy the text.
 */
#include "CRiskConfigSetDlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "AccountInfoViewSettings.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportSelectedRows.h"
#include "CRatioRecordItem.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "InstrumentManager.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "ReportNotify.h"
#include "RiskProductConfig.h"
#include "SettingsHost.h"
#include "SettingsStore.h"
#include "SystemConfigManager.h"
#include "VirtualAccountViewSettings.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {
constexpr int kGlobalRatioSetting = 15;
constexpr int kRatioCell = 1;

// Drops everything but digits, so "1a2.5" becomes "125" and no sign can survive.
std::string DigitsOf(const std::string& text) {
  std::string digits;
  for (const char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  return digits;
}
}  // namespace

// The entries stand in riskId order from 0 to 6; the same number indexes m_thresholds and selects
// the riskconfig row in Apply.
const CRiskConfigSetDlg::Threshold CRiskConfigSetDlg::kThresholds[kThresholdCount] = {
    {0, 1053, "品种持仓量达到限制的"},   {1, 1054, "品种持仓保证金达到限制的"}, {2, 1055, "合约撤单次数达到限制的"},
    {3, 1069, "总持仓量达到限制的"},     {4, 1070, "总持仓保证金达到限制的"},   {5, 1071, "追保风险度达到限制的"},
    {6, 1073, "强平风险度达到限制的"},
};

CRiskConfigSetDlg::CRiskConfigSetDlg(SettingsHost& host) : m_host(host), m_registration(this) {}

CRiskConfigSetDlg::~CRiskConfigSetDlg() = default;

void CRiskConfigSetDlg::OnInitDialog() {
  m_pGrid = std::make_unique<CKelvoReportControl>();
  m_pGrid->SetControlId(10000);
  m_pGrid->AllowEdit(true);
  m_pGrid->SetNotifyHandler([this](const ReportNotify& notify) { OnGridNotify(notify); });
  m_pCodeColumn = m_pGrid->AddColumn(new CKelvoReportColumn(0, kCodeCaption, 200, true, -1, false));
  m_pRatioColumn = m_pGrid->AddColumn(new CKelvoReportColumn(1, CRatioRecordItem::kRatioCaption, 400, true, -1, false));
  LoadThresholds();
  LoadProductRatios();
}

void CRiskConfigSetDlg::LoadThresholds() {
  // The values must follow riskId order, as must the arguments of SetRiskConfig in Apply. Without
  // a view the texts keep what they held.
  if (VirtualAccountViewSettings* view = m_host.GetVirtualAccountView()) {
    const int32_t values[kThresholdCount] = {view->GetProductVolumeTip(), view->GetProductMarginTip(),
                                             view->GetCancelTimesTip(),   view->GetTotalVolumeTip(),
                                             view->GetTotalMarginTip(),   view->GetAddMarginRiskTip(),
                                             view->GetForceCloseRiskTip()};
    for (int i = 0; i < kThresholdCount; ++i) m_thresholds[i] = std::to_string(values[i]);
  }
  const SystemConfigItem* global = m_host.GetSystemConfig()->GetConfig(kGlobalRatioSetting);
  m_strGlobalRatio = global != nullptr ? global->valuestr : std::string();
}

// The row only borrows the record through its bookmark, so the caller must keep it alive in
// m_records for as long as the row can be used. The items get the page's handle, which is where
// UM_FindAccount then arrives.
void CRiskConfigSetDlg::AddRow(RiskConfigRecord* record, const char* ratioText) {
  auto* row = new CKelvoReportRecord;
  auto* code = new CRatioRecordItem(record->code.c_str(), m_host.GetPrompt(), GetHandle());
  code->SetEditable(false);
  row->AddItem(code);
  row->AddItem(new CRatioRecordItem(ratioText, m_host.GetPrompt(), GetHandle()));
  row->SetBookmark(record);
  m_pGrid->AddRecord(row);
}

void CRiskConfigSetDlg::LoadProductRatios() {
  std::vector<std::unique_ptr<RiskConfigRecord>> records;
  // A failed read is logged, and whatever records were delivered are still listed.
  if (!LoadRiskProductConfig(*m_host.GetConfigDB(), records)) m_host.GetLog()->Trace(1, "<Error>Read Riskconfig fail");
  for (auto& record : records) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", record->value);
    AddRow(record.get(), text);
    // Moving the unique_ptr does not move the record, so the pointer given to AddRow stays valid.
    m_records.push_back(std::move(record));
  }
  m_pGrid->Populate();
}

void CRiskConfigSetDlg::SetThresholdText(int riskId, const std::string& text) {
  if (riskId >= 0 && riskId < kThresholdCount) m_thresholds[riskId] = DigitsOf(text);
}

// The text is stored first, so emptying the field is accepted without a message. A character other
// than a digit or point, as in "12a", or a leading point, as in ".5", clears the stored text.
void CRiskConfigSetDlg::OnGlobalRatioChange(const std::string& text) {
  m_strGlobalRatio = text;
  if (text.empty()) return;
  int points = 0;
  for (const char c : text) {
    if (c == '.') {
      if (++points == 2) {
        m_host.GetPrompt()->Information("非数字字符", "");
        return;
      }
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      m_host.GetPrompt()->Information("非数字字符", "");
      m_strGlobalRatio.clear();
      return;
    }
  }
  if (text[0] == '.') {
    m_host.GetPrompt()->Information("非数字字符", "");
    m_strGlobalRatio.clear();
  }
}

bool CRiskConfigSetDlg::AddProduct(const std::string& text) {
  if (text.empty() || text == " ") return false;
  auto listed = [this](const std::string& code) {
    CKelvoReportRecords* records = m_pGrid->GetRecords();
    for (int i = 0; i < records->GetCount(); ++i)
      if (records->GetAt(i)->GetItem(0)->GetCaption() == code) return true;
    return false;
  };
  if (listed(text)) {
    m_host.GetPrompt()->Information("该品种已存在!", "");
    return false;
  }
  const char* product = m_host.GetInstrumentManager()->FindFuturesProduct(text.c_str());
  if (product == nullptr) {
    m_host.GetPrompt()->Information("该品种不存在!", "");
    return false;
  }
  // "CU" finds "cu": the catalogue's spelling may be listed already.
  if (listed(product)) {
    m_host.GetPrompt()->Information("该品种已存在!", "");
    return false;
  }
  auto record = std::make_unique<RiskConfigRecord>();
  // The catalogue's spelling is kept rather than the typed one, so later comparisons and the saved
  // table use one form.
  record->code = product;
  AddRow(record.get(), "0");
  m_records.push_back(std::move(record));
  m_pGrid->Populate();
  return true;
}

void CRiskConfigSetDlg::OnGridNotify(const ReportNotify& notify) {
  if (notify.code == NM_CLICK) OnGridClick(notify.pRow, notify.pColumn);
  if (notify.code == NM_DBLCLK) OnGridDoubleClick(notify.pColumn);
}

void CRiskConfigSetDlg::OnGridClick(CKelvoReportRow* row, CKelvoReportColumn* column) {
  if (row == nullptr || row->GetRecord() == nullptr) return;
  // UM_FindAccount is posted without naming a row, so OnCellEdited depends on this pointer.
  m_pLastClicked = row->GetRecord();
  m_pGrid->SetFocusedColumn(column);
}

void CRiskConfigSetDlg::OnGridDoubleClick(CKelvoReportColumn* column) {
  if (column != m_pCodeColumn) return;
  // The records are collected before any is removed, so the selection is not walked while rows
  // disappear.
  std::vector<CKelvoReportRecord*> removed;
  CKelvoReportSelectedRows* selected = m_pGrid->GetSelectedRows();
  for (int i = 0; i < selected->GetCount(); ++i)
    if (CKelvoReportRecord* record = selected->GetAt(i)->GetRecord()) removed.push_back(record);
  for (CKelvoReportRecord* record : removed) {
    // The pointer must be dropped with its record, or the next OnCellEdited would work on a
    // removed row.
    if (record == m_pLastClicked) m_pLastClicked = nullptr;
    m_pGrid->GetRecords()->RemoveRecord(record);
  }
  m_pGrid->Populate();
}

// A refused edit ends here too; the cell still shows its old text, so that value is read again.
void CRiskConfigSetDlg::OnCellEdited() {
  if (m_pLastClicked == nullptr) return;
  auto* record = static_cast<RiskConfigRecord*>(m_pLastClicked->GetBookmark());
  record->value = std::atof(m_pLastClicked->GetItem(kRatioCell)->GetCaption().c_str());
}

void CRiskConfigSetDlg::OnWndMessage(WndMessage& message) {
  if (message.message == UM_FindAccount) OnCellEdited();
}

// The table is emptied and refilled from the grid within one transaction. The early returns skip
// Commit, so undoing the delete rests on the transaction object as it leaves scope.
bool CRiskConfigSetDlg::SaveProductRatios() {
  ConfigDB* db = m_host.GetConfigDB();
  ConfigTransaction transaction(db);
  if (transaction.GetBeginResult() != 0) return false;
  if (db->Execute("delete from riskProductconfig") != 0) {
    m_host.GetLog()->Trace(1, "<Error>Delete Riskconfig fail");
    return false;
  }
  CKelvoReportRecords* records = m_pGrid->GetRecords();
  for (int i = 0; i < records->GetCount(); ++i) {
    const auto* record = static_cast<const RiskConfigRecord*>(records->GetAt(i)->GetBookmark());
    // The first value is the row's position counted from 0, which records the grid's order in the
    // table.
    if (db->ExecuteBound("insert into riskProductconfig values(?,?,?);",
                         {KelvoDBParam::MakeInt(i),
                          KelvoDBParam::MakeText(record->code.c_str(), static_cast<int32_t>(record->code.size())),
                          KelvoDBParam::MakeDouble(record->value)}) != 0) {
      m_host.GetLog()->Trace(1, "<Error>Insert Riskconfig fail");
      return false;
    }
  }
  return transaction.Commit() == 0;
}

bool CRiskConfigSetDlg::Apply() {
  m_pGrid->Populate();
  int32_t values[kThresholdCount];
  // An empty text counts as 0.
  for (int i = 0; i < kThresholdCount; ++i) values[i] = std::atoi(m_thresholds[i].c_str());

  // The stores are independent: a failed one turns the result false, but the others still run and
  // keep what they wrote.
  bool stored = StoreSettingText(*m_host.GetSystemConfig(), kGlobalRatioSetting, m_strGlobalRatio);
  m_host.SetGlobalProfitRatioToQueue(std::atof(m_strGlobalRatio.c_str()));
  if (VirtualAccountViewSettings* view = m_host.GetVirtualAccountView())
    view->SetRiskConfig(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
  ConfigDB* db = m_host.GetConfigDB();
  for (int i = 0; i < kThresholdCount; ++i) {
    if (db->ExecuteBound("update riskconfig set value=? where riskID=?",
                         {KelvoDBParam::MakeInt(values[i]), KelvoDBParam::MakeInt(i)}) != 0) {
      m_host.GetLog()->Trace(1, "<Error>Update riskconfig fail");
      stored = false;
    }
  }
  // The call comes before stored is tested, so the ratios are saved even after an earlier failure.
  stored = SaveProductRatios() && stored;
  // No values are passed here, so the view is called only after the table has been rewritten.
  if (AccountInfoViewSettings* info = m_host.GetAccountInfoView()) info->ReadRiskProductConfig();
  m_host.GetPrompt()->Information(stored ? "完成设置" : kSaveFailedText, "");
  return stored;
}
