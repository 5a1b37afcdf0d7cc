// The frame's near-delivery opener over the real dialog model: an automatic
// opening shows it only when it has rows, an opening on request always,
// laying out its buttons after showing it.
#include <gtest/gtest.h>

#include <cstring>

#include "CNearDeliveryPosDlg.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MainFrameTestSupport.h"
#include "PositionInfo.h"
#include "TradingCalendar.h"

namespace {

// The real dialog, its openings journalled.
class JournalledNearDeliveryDlg : public CNearDeliveryPosDlg {
 public:
  // Create runs in the body, once m_journal is bound, so an override that it reaches already has a
  // journal to write to.
  JournalledNearDeliveryDlg(const Services& services, Journal& journal)
      : CNearDeliveryPosDlg(services), m_journal(journal) {
    Create();
  }
  // The real fill runs first because the line records the row count it returns. The count is
  // passed on unchanged, so the caller decides as it would with the plain dialog.
  int FillPositions() override {
    const int rows = CNearDeliveryPosDlg::FillPositions();
    m_journal.push_back("Fill " + std::to_string(rows));
    return rows;
  }
  // The line is written before the real call, so it stands ahead of whatever that call journals in
  // turn.
  void CentreAndShow() override {
    m_journal.push_back(std::string("Show ") + (IsOpenedOnRequest() ? "on request" : "automatic"));
    CNearDeliveryPosDlg::CentreAndShow();
  }
  // The strip height is read after the real layout, so the line shows its result.
  void LayoutButtons() override {
    CNearDeliveryPosDlg::LayoutButtons();
    m_journal.push_back("Layout strip " + std::to_string(GetStripHeight()));
  }

 private:
  Journal& m_journal;
};

class MainFrameNearDeliveryTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    publicData.TradingDay = 20240102;
    auto* instrument = new InstrumentInfo;
    std::strcpy(instrument->InstrumentID, "cu2401");
    std::strcpy(instrument->ProductID, "cu");
    std::strcpy(instrument->ExchangeID, "SHFE");
    instrument->ExpireDate = 20240119;
    instrument->CompleteLoadedFields();
    instruments.AddInstrument(instrument);
    // The caller owns the returned dialog; shown is only an observer and stays null until this
    // factory has run, which is how the tests tell that no dialog was made.
    neighbours.makeNearDeliveryDialog = [this]() -> std::unique_ptr<NearDeliveryDialog> {
      CNearDeliveryPosDlg::Services services;
      services.fundAccounts = &funds;
      services.publicData = &publicData;
      services.calendar = &calendar;
      services.systemConfig = settings.get();
      // The units are looked up through the frame at call time, as no frame exists while SetUp
      // runs. The explicit reference return type matters: without it the lambda would return a
      // copy and the reference would dangle.
      services.deliveryUnits = [this]() -> const std::map<std::string, int32_t>& { return frame->GetDeliveryUnits(); };
      auto dialog = std::make_unique<JournalledNearDeliveryDlg>(services, journal);
      shown = dialog.get();
      return dialog;
    };
  }
  // Holds one cu2401 position for account 8001. With the delivery unit of 5 that UnitsArrive
  // sends, 7 lots leave 2 over and give one row, while 10 lots are two whole units and give none.
  // A failed ASSERT here only leaves this helper, not the test.
  void Hold(int speculation) {
    auto* account = new RealAccount(&instruments);
    account->accountId = "8001";
    account->brokerId = "0001";
    ASSERT_TRUE(funds.AddRealAccount(account));
    auto* position = new PositionInfo;
    std::strcpy(position->AccountID, "8001");
    std::strcpy(position->InstrumentID, "cu2401");
    position->Direction = '0';
    position->SpecVolume = speculation;
    position->Volume = speculation;
    position->Instrument = instruments.FindInstrument("cu2401");
    account->AddPosition(position);
  }
  // Posting only queues the answer; the pump makes the frame handle it before this returns.
  void UnitsArrive() {
    auto units = std::make_unique<std::map<std::string, int32_t>>();
    (*units)["cu"] = 5;
    ASSERT_TRUE(PostWndMessage(frame->GetMainWnd(), UM_RspDeliveryVolConfig, units, 0));
    PumpWindowMessages();
  }

  InstrumentManager instruments{nullptr, nullptr, nullptr};
  TradingCalendar calendar;
  JournalledNearDeliveryDlg* shown = nullptr;
};

TEST_F(MainFrameNearDeliveryTest, AnAutomaticOpeningWithRowsShowsTheDialogWithItsStrip) {
  Hold(7);
  Make();
  frame->StartNearDeliveryCheck();
  // The mark is set after the check has started, so the lines that follow show that the fill waits
  // for the units.
  const size_t start = journal.size();
  UnitsArrive();
  EXPECT_EQ(Since(start), (Journal{"Fill 1", "Show automatic"}));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(shown->GetStripHeight(), 30);
  EXPECT_TRUE(shown->IsCheckBoxVisible());
}

TEST_F(MainFrameNearDeliveryTest, AnAutomaticOpeningWithoutRowsStaysHiddenAndOnRequestShowsItAnyway) {
  Hold(10);
  Make();
  frame->StartNearDeliveryCheck();
  UnitsArrive();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->IsVisible());
  const size_t start = journal.size();
  frame->OpenNearDeliveryDialog(true);
  EXPECT_EQ(Since(start), (Journal{"Fill 0", "Show on request", "Layout strip 0"}));
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_FALSE(shown->IsCheckBoxVisible());
}

// The setting is stored before Make. The position would give a row, so a null shown means that the
// setting alone kept the factory from running.
TEST_F(MainFrameNearDeliveryTest, Setting24OfZeroKeepsTheAutomaticOpeningAway) {
  SetSetting(24, 0);
  Hold(7);
  Make();
  frame->StartNearDeliveryCheck();
  UnitsArrive();
  EXPECT_EQ(shown, nullptr);
}

}  // namespace
