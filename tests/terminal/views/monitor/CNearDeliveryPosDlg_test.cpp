// The near-delivery dialog over the real fund-account and instrument stores,
// a Holiday.ini in the installation folder and an upgraded config.dat: which
// position parts give rows and what they show, the strip for each kind of
// opening, and 不再提示 writing setting 24.
#include "CNearDeliveryPosDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "FundAccountTestSupport.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "SystemConfigManager.h"
#include "TradingCalendar.h"
#include "ViewsTestSupport.h"

namespace {

// Fills the near-delivery dialog from stores, a calendar and a unit map set up by hand, then reads
// the grid's captions back as plain structs. A row test adds instruments with expiry dates, books
// positions with Hold, has Make build the dialog over the fixture's members and calls
// FillPositions. The units are read through a callback, so a change to the map shows in the next
// fill. The strip and tick-box tests change setting 24 in the database and load a settings manager
// of their own. The remaining days in the expected rows are counted from kTradingDay.
constexpr int kTradingDay = 20240102;  // a Tuesday; 20240105 is a holiday

// One grid row as text. The fields stand in the order of the grid's items 0 to 7, because Rows
// fills them by position; the defaulted comparison lets whole vectors be compared.
struct Shown {
  std::string account, instrument, part, exchange, direction, volume, days, unit;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print rows when a comparison
// fails, so it has to stay in the namespace of Shown.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.account << "|" << s.instrument << "|" << s.part << "|" << s.direction << "|" << s.volume << "|" << s.days
      << "|" << s.unit;
}

class NearDeliveryPosDlgTest : public UpgradedConfigTest {
 protected:
  // The base SetUp goes first, as the database, the log and the folder behind At come from it.
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    // The temporary stream is closed at the end of this statement, so the calendar loads a
    // complete file.
    std::ofstream(At("Holiday.ini"), std::ios::binary) << "[LegalHoliday]\ndatelist=20240105\n";
    m_calendar.Load();
    m_settings.Load(m_db.get(), nullptr);
    m_public.TradingDay = kTradingDay;
    // Product pb is left out on purpose: no entry, a zero and a negative unit are three separate
    // cases in the row test.
    m_units = {{"cu", 5}, {"zn", 0}, {"al", -1}};
  }
  // The expiry is filled in before the store receives the instrument.
  void AddInstrument(const char* id, const char* product, const char* exchange, int expiry) {
    InstrumentInfo* instrument = MakeFutures(id, product, exchange);
    instrument->ExpireDate = expiry;
    m_instruments.AddInstrument(instrument);
  }
  // Takes the two parts separately but books their sum as the volume with the hedge part beside
  // it: 7 and 10 become a volume of 17 of which 10 is hedge. Direction '0' shows as 买 and '1' as
  // 卖. The account is created at its first use, so repeated calls with one id gather positions in
  // the same account.
  void Hold(const char* accountId, const char* instrument, char direction, int speculation, int hedge) {
    RealAccount* account = m_fund.FindRealAccount(accountId);
    if (account == nullptr) {
      account = new RealAccount(&m_instruments);
      account->accountId = accountId;
      account->brokerId = "0001";
      m_fund.AddRealAccount(account);
    }
    account->AddPosition(MakePosition(m_instruments, accountId, instrument, direction, speculation + hedge, 0, 0, hedge));
  }
  // The services hold plain pointers to fixture members or to the caller's settings, so those must
  // outlive the dialog. Without an argument the settings loaded in SetUp are used.
  std::unique_ptr<CNearDeliveryPosDlg> Make(SystemConfigManager* settings = nullptr) {
    CNearDeliveryPosDlg::Services services;
    services.fundAccounts = &m_fund;
    services.publicData = &m_public;
    services.calendar = &m_calendar;
    services.systemConfig = settings != nullptr ? settings : &m_settings;
    services.log = m_log.get();
    // The written return type matters: without it the lambda would return a copy of the map
    // instead of a reference to m_units.
    services.deliveryUnits = [this]() -> const std::map<std::string, int32_t>& { return m_units; };
    auto dialog = std::make_unique<CNearDeliveryPosDlg>(services);
    dialog->Create();
    return dialog;
  }
  // Reads the records in the order they were added and the captions by item index, so the result
  // does not depend on how the grid is scrolled or painted.
  static std::vector<Shown> Rows(CNearDeliveryPosDlg& dialog) {
    std::vector<Shown> rows;
    CKelvoReportRecords* records = dialog.GetGrid().GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) {
      const CKelvoReportRecord* r = records->GetAt(i);
      rows.push_back({r->GetItem(0)->GetCaption(), r->GetItem(1)->GetCaption(), r->GetItem(2)->GetCaption(),
                      r->GetItem(3)->GetCaption(), r->GetItem(4)->GetCaption(), r->GetItem(5)->GetCaption(),
                      r->GetItem(6)->GetCaption(), r->GetItem(7)->GetCaption()});
    }
    return rows;
  }

  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  // Built with the address of m_instruments, so it is declared after it and destroyed before it.
  RealAccountManager m_fund{&m_instruments};
  PublicData m_public;
  TradingCalendar m_calendar;
  SystemConfigManager m_settings;
  std::map<std::string, int32_t> m_units;
};

// A part gives a row when its volume is above zero, is not a multiple of the product's unit, and
// expiry is at most 30 trading days away. Today is not counted and the expiry day is: from 2
// January to 19 January that is 3 and 4, then 8 to 12, then 15 to 19, which makes 12.
TEST_F(NearDeliveryPosDlgTest, RowsForEachPartNotAWholeNumberOfUnitsWithinThirtyTradingDays) {
  AddInstrument("cu2401", "cu", "SHFE", 20240119);  // 12 trading days: the holiday is not counted
  AddInstrument("cu2402", "cu", "SHFE", 20240214);  // exactly 30
  AddInstrument("cu2403", "cu", "SHFE", 20240215);  // 31
  AddInstrument("cu2312", "cu", "SHFE", 20231229);  // expired: 0 days, listed
  AddInstrument("zn2401", "zn", "SHFE", 20240119);  // unit 0
  AddInstrument("al2401", "al", "SHFE", 20240119);  // unit below 0
  AddInstrument("pb2401", "pb", "SHFE", 20240119);  // no unit
  Hold("8001", "cu2401", '0', 7, 10);  // speculation only: 10 hedge is two units
  Hold("8001", "cu2402", '1', 0, 3);   // 0 speculation gives no row
  // Both 7 and 3 would qualify by volume against a unit of 5, so the 31 days alone keep this
  // position out.
  Hold("8001", "cu2403", '0', 7, 3);
  Hold("8002", "cu2312", '1', 6, 0);
  Hold("8002", "zn2401", '0', 7, 3);
  Hold("8002", "al2401", '0', 7, 3);
  Hold("8002", "pb2401", '0', 7, 3);
  Hold("8002", "xx2401", '0', 7, 3);  // the store does not know it
  std::unique_ptr<CNearDeliveryPosDlg> dialog = Make();
  // Eight positions are held; only the first, second and fourth give a row, and each of those
  // gives just one.
  EXPECT_EQ(dialog->FillPositions(), 3);
  const std::vector<Shown> expected = {
      {"8001", "cu2401", "投机", "上海期货交易所", "买", "7", "12", "5"},
      {"8001", "cu2402", "套保", "上海期货交易所", "卖", "3", "30", "5"},
      {"8002", "cu2312", "投机", "上海期货交易所", "卖", "6", "0", "5"},
  };
  EXPECT_EQ(Rows(*dialog), expected);
  // An unknown instrument is logged and skipped, and does not stop the fill.
  EXPECT_NE(LogText().find("<error> no find instrument [xx2401]"), std::string::npos);

  // Direction colours and alignments; every other cell black on white.
  const CKelvoReportRecord* buy = dialog->GetGrid().GetRecords()->GetAt(0);
  const CKelvoReportRecord* sell = dialog->GetGrid().GetRecords()->GetAt(1);
  EXPECT_EQ(buy->GetItem(4)->GetTextColor(), 0x0000FF);
  EXPECT_EQ(buy->GetItem(4)->GetAlignment(), 4);
  EXPECT_EQ(sell->GetItem(4)->GetTextColor(), 0x008000);
  EXPECT_EQ(sell->GetItem(4)->GetAlignment(), 6);
  EXPECT_EQ(buy->GetItem(5)->GetTextColor(), 0);
  EXPECT_EQ(buy->GetItem(5)->GetBackgroundColor(), 0xFFFFFF);

  // Each fill starts again: with the unit gone, nothing.
  m_units.clear();
  // The callback now returns an empty map, so every product lacks a unit, and the rows of the
  // earlier fill must be gone too.
  EXPECT_EQ(dialog->FillPositions(), 0);
  EXPECT_TRUE(Rows(*dialog).empty());
}

TEST_F(NearDeliveryPosDlgTest, TheGridHasItsEightFixedColumnsAndFonts) {
  std::unique_ptr<CNearDeliveryPosDlg> dialog = Make();
  CKelvoReportControl& grid = dialog->GetGrid();
  const std::vector<std::pair<std::string, int>> columns = {
      {"资金账户", 100}, {"合约", 100}, {"投机/套保", 80},          {"交易所", 90},
      {"方向", 60},      {"数量", 60},  {"距交割月剩余交易日", 160}, {"交割月持仓倍数", 150}};
  ASSERT_EQ(grid.GetColumns()->GetCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const CKelvoReportColumn* column = grid.GetColumns()->GetAt(i);
    // Rows relies on this: column i shows item i of each record.
    EXPECT_EQ(column->GetItemIndex(), i);
    EXPECT_EQ(column->GetCaption(), columns[i].first);
    EXPECT_EQ(column->GetWidth(), columns[i].second);
    EXPECT_EQ(column->GetAlignment(), 4);
  }
  EXPECT_EQ(grid.GetControlId(), 100);
  EXPECT_FALSE(grid.IsInitialSelectionEnabled());
  EXPECT_STREQ(grid.GetPaintManager()->GetTextFont().faceName, "Arial");
  EXPECT_EQ(grid.GetPaintManager()->GetTextFont().height, -14);
  EXPECT_STREQ(grid.GetPaintManager()->GetCaptionFont().faceName, "Arial");
  EXPECT_EQ(grid.GetPaintManager()->GetCaptionFont().height, 15);
}

// A missing row for setting 24 counts as allowed, and only a stored 0 suppresses the strip. An
// opening on request has no strip even where the setting would allow it.
TEST_F(NearDeliveryPosDlgTest, TheStripShowsForAnAutomaticOpeningOnlyWhileSetting24Allows) {
  struct Case {
    const char* name;
    int setting;  // -1: no row
    bool onRequest;
    int strip;
  };
  for (const Case& c : {Case{"automatic", -1, false, 30}, Case{"automatic, setting 1", 1, false, 30},
                        Case{"automatic, setting 0", 0, false, 0}, Case{"on request", -1, true, 0}}) {
    SCOPED_TRACE(c.name);
    // Each case starts without the row, whether it was there from the upgrade or from the case
    // before.
    ASSERT_EQ(m_db->Execute("delete from systemconfig where id=24"), 0);
    if (c.setting >= 0)
      ASSERT_EQ(m_db->Execute(("insert into systemconfig(id,value,valuestr) values(24," + std::to_string(c.setting) +
                               ",' ')").c_str()),
                0);
    // Loaded after the table was changed; m_settings was loaded in SetUp, before these statements
    // ran.
    SystemConfigManager settings;
    settings.Load(m_db.get(), nullptr);
    std::unique_ptr<CNearDeliveryPosDlg> dialog = Make(&settings);
    // Set before LayoutButtons, which works out the strip's height from it and the setting.
    dialog->SetOpenedOnRequest(c.onRequest);
    dialog->LayoutButtons();
    EXPECT_EQ(dialog->GetStripHeight(), c.strip);
    EXPECT_EQ(dialog->IsCheckBoxVisible(), c.strip == 30);
  }
}

TEST_F(NearDeliveryPosDlgTest, TheBoxWritesZeroWhenTickedAndOneWhenUntickedInsertingTheSetting) {
  // With the row gone, the first click has to insert it; the second then has to update that row.
  ASSERT_EQ(m_db->Execute("delete from systemconfig where id=24"), 0);
  SystemConfigManager settings;
  settings.Load(m_db.get(), nullptr);
  std::unique_ptr<CNearDeliveryPosDlg> dialog = Make(&settings);
  dialog->OnCheckBoxClicked();
  EXPECT_TRUE(dialog->IsCheckBoxTicked());
  EXPECT_EQ(Int("select count(*) from systemconfig where id=24"), 1);
  // The stored value is the reverse of the tick: a ticked box means do not show again, which is 0.
  EXPECT_EQ(Int("select value from systemconfig where id=24"), 0);
  dialog->OnCheckBoxClicked();
  EXPECT_FALSE(dialog->IsCheckBoxTicked());
  EXPECT_EQ(Int("select value from systemconfig where id=24"), 1);
  // Enter does nothing; Esc hides.
  dialog->CentreAndShow();
  dialog->OnOK();
  EXPECT_TRUE(dialog->IsVisible());
  dialog->OnCancel();
  EXPECT_FALSE(dialog->IsVisible());
}

}  // namespace
