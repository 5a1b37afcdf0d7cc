#pragma once
// What the fund-account pane's tests share: config.dat as the upgrader makes
// it, the fund-account store with accounts a test adds, the settings, the
// recording frame, and the view made and initialised as the frame makes it.
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "AccountRiskStateList.h"
#include "ApplicationObjects.h"
#include "CFloatInstrumentSelDlg.h"
#include "CPosSyncSelectDlg.h"
#include "CRealAccountView.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroupPositionRules.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"

namespace fundtest {

using namespace FundGridColumns;

// The bytes of a file, empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame with the fund-account view's own neighbours.
class FundFrame : public RecordingMainFrame {
 public:
  WndHandle GetTotalRealPosWnd() const override { return totalRealPosWnd; }
  RealGroupPositionRules* GetRealGroupPositionRules() const override { return groupRules; }
  WndHandle totalRealPosWnd = 0;
  RealGroupPositionRules* groupRules = nullptr;
};

class FundViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    // Positions made from records link their instrument in the application's store.
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    m_frame.mainWnd = 0;
  }
  void TearDown() override {
    m_view.reset();
    m_accounts.reset();
    m_instruments.reset();
    m_system.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  // List 6 with every caption the pane knows, shown, in the table's order.
  void ShowAllCaptions() {
    ASSERT_EQ(m_db->Execute("delete from listscolumns where listid=6"), 0);
    for (int column = 0; column < FundGridColumns::Count; ++column) {
      const std::string sql = "insert into listscolumns(listid,ExtenName,columnindex,width,isvisible) values(6,'" +
                              std::string(FundGridColumns::InfoOf(column).caption) + "'," + std::to_string(column) +
                              ",60,1)";
      ASSERT_EQ(m_db->Execute(sql.c_str()), 0) << sql;
    }
  }

  RealAccount* AddAccount(const char* id, const char* broker = "0001") {
    auto* account = new RealAccount(m_instruments.get());
    account->accountId = id;
    account->brokerId = broker;
    m_accounts->AddRealAccount(account);
    return m_accounts->FindRealAccount(id);
  }
  void SetSystemValue(int id, int value) {
    ASSERT_EQ(m_db->Execute(("delete from systemconfig where id=" + std::to_string(id)).c_str()), 0);
    ASSERT_EQ(m_db->Execute(("insert into systemconfig(id,value,valuestr) values(" + std::to_string(id) + "," +
                             std::to_string(value) + ",' ')")
                                .c_str()),
              0);
  }

  void MakeView(int profitWay = 0) {
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    RealAccountViewContext context;
    context.frame = &m_frame;
    context.accounts = m_accounts.get();
    context.db = m_db.get();
    context.systemConfig = m_system.get();
    context.publicData = &m_public;
    context.log = m_log.get();
    context.instruments = m_instruments.get();
    context.toEngine = [this](const RealAccount& account) { m_engine.push_back(account.accountId.c_str()); };
    context.profitWay = profitWay;
    context.riskStates = &m_riskStates;
    context.monitorApi = m_monitorApi;
    context.cacheCenter = m_cacheCenter;
    context.findPopup = m_findPopup;
    context.hideFindPopup = m_hideFindPopup;
    context.operationAccounts = m_operationAccounts;
    context.runPosSyncDlg = m_runPosSyncDlg;
    if (m_adjustContext) m_adjustContext(context);
    m_view = std::make_unique<CRealAccountView>(context);
    m_view->OnInitialUpdate();
  }

  // A message handed to the pane as the pump hands it over.
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0) {
    WndMessage m;
    m.wnd = m_view->GetWnd();
    m.message = message;
    m.wParam = wParam;
    m.record = std::move(record);
    m_view->OnWndMessage(m);
  }

  // The account grid's row of an account and its cell under a caption.
  static ReportRow* RowOf(const RealAccount* account) { return static_cast<ReportRow*>(account->viewRow); }
  ReportCell* Cell(const RealAccount* account, int column) const {
    return RowOf(account)->FindCell(m_view->GetSlot(column));
  }
  std::string Text(const RealAccount* account, int column) const {
    ReportCell* cell = Cell(account, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  ReportCell* BatchCell(int row, int column) const {
    return m_view->GetBatchTable()->GetRow(row)->FindCell(m_view->GetBatchSlot(column));
  }
  std::string BatchText(int row, int column) const {
    ReportCell* cell = BatchCell(row, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // The footer's text under a slot of a grid.
  static std::string FooterText(CKelvoReportControl* grid, CKelvoReportColumn* slot) {
    CKelvoReportRecord* record = grid->GetFooterRecords()->GetAt(0);
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(slot) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<RealAccountManager> m_accounts;
  std::unique_ptr<SystemConfigManager> m_system;
  PublicData m_public;
  FundFrame m_frame;
  std::vector<std::string> m_engine;
  // The accounts-at-risk list the view asks for kind 0.
  AccountRiskStateList m_riskStates;
  MonitorApi* m_monitorApi = nullptr;
  CTradeCacheCenter* m_cacheCenter = nullptr;
  CFloatInstrumentSelDlg* m_findPopup = nullptr;
  std::function<void()> m_hideFindPopup;
  VirtualAccountManager* m_operationAccounts = nullptr;
  std::function<int(CPosSyncSelectDlg&)> m_runPosSyncDlg;
  // A test's own settings of the context, applied last.
  std::function<void(RealAccountViewContext&)> m_adjustContext;
  std::unique_ptr<CRealAccountView> m_view;
};

}  // namespace fundtest
