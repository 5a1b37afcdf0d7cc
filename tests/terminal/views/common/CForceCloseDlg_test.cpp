// The force-close dialog's model: what it shows from the presets and the
// user's clicks, the checks of 下单 in their order, the bytes of the request
// it queues, and the refusals the risk engine posts to its window.
#include "CForceCloseDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "CloseOrderQueue.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "Kelvo_String.h"
#include "PostWndMessage.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessageIds.h"

namespace {

using R = CForceCloseDlg::Radio;

// Stands in for the real queue and keeps every call's arguments. The record is stored by value, so
// a test can compare its bytes after the dialog's call has returned.
class RecordingCloseQueue : public CloseOrderQueue {
 public:
  struct Queued {
    ClosePositionField record;
    int mode;
    WndHandle replyWnd;
  };
  void CloseOrderToQueue(const ClosePositionField& record, int mode, WndHandle replyWnd) override {
    queued.push_back({record, mode, replyWnd});
  }
  std::vector<Queued> queued;
};

// The dialogs get plain pointers to the stores held here. Each test keeps its dialog in a local,
// so the dialog is gone before these members are destroyed.
class ForceCloseDlgTest : public ::testing::Test {
 protected:
  // Two accounts, and seven instruments of which four may be listed. The other three each miss the
  // list for a different reason: product class '7', product class '9', and IsTrading 0. Keep one
  // of each, or the list test no longer covers that reason.
  ForceCloseDlgTest() : m_stores({"8001", "8002"}, {}), m_instruments(nullptr, nullptr, nullptr) {
    m_instruments.AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    // The exchange is in lower case on purpose: the INE case below depends on it.
    m_instruments.AddInstrument(MakeFutures("sc2410", "sc", "ine"));
    m_instruments.AddInstrument(MakeFutures("m2409", "m", "DCE"));
    m_instruments.AddInstrument(MakeFutures("IF2409", "IF", "CFFEX"));
    InstrumentInfo* tas = MakeFutures("rb2410&TAS", "rb", "SHFE");
    tas->ProductClass = '7';
    m_instruments.AddInstrument(tas);
    InstrumentInfo* excluded = MakeFutures("x2409", "x", "DCE");
    excluded->ProductClass = '9';
    m_instruments.AddInstrument(excluded);
    InstrumentInfo* stopped = MakeFutures("a2409", "a", "DCE");
    stopped->IsTrading = 0;
    m_instruments.AddInstrument(stopped);
  }
  CForceCloseDlg::Services Services() {
    CForceCloseDlg::Services services;
    services.accounts = GetAppVirtualAccountManager();
    services.instruments = &m_instruments;
    services.systemConfig = &m_settings;
    services.queue = &m_queue;
    return services;
  }
  // The presets go in before OnInitDialog, and the tests read the controls only after it. With no
  // argument the dialog opens on the default presets, which show 平多, 平仓 and a volume of 1.
  std::unique_ptr<CForceCloseDlg> Open(const ForceClosePresets& presets = ForceClosePresets()) {
    auto dialog = std::make_unique<CForceCloseDlg>(Services(), m_prompt);
    dialog->SetPresets(presets);
    dialog->OnInitDialog();
    return dialog;
  }
  // May be called again in the same test. The value inserted last for id 20 is the one the dialog
  // has to see, which the byte test relies on when it goes from 1 to 2 to 0.
  void SetCheckFrozen(int value) {
    auto* item = new SystemConfigItem();
    item->id = 20;
    item->value = value;
    m_settings.InsertConfig(item);
  }
  // The texts of all prompts so far, oldest first. The prompt belongs to the fixture, so prompts
  // of several dialogs in one test add up.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& asked : m_prompt.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  AccountStores m_stores;
  InstrumentManager m_instruments;
  SystemConfigManager m_settings;
  RecordingCloseQueue m_queue;
  ScriptedPrompt m_prompt;
};

// The radio buttons as "checked/enabled" pairs: "10" checked and enabled,
// "00" unchecked and enabled, "0-" unchecked and disabled.
std::string Radios(const CForceCloseDlg& dialog) {
  // Walks the enum in its own order, which is also the column order of the case table: 平多 平空 平仓 平今
  // 平昨. "1 0 1 0- 0-" thus reads as 平多 and 平仓 checked, with 平今 and 平昨 disabled.
  std::string out;
  for (int i = 0; i < CForceCloseDlg::RadioCount; ++i) {
    const auto radio = static_cast<R>(i);
    if (i != 0) out += ' ';
    out += dialog.IsChecked(radio) ? '1' : '0';
    out += dialog.IsEnabled(radio) ? "" : "-";
  }
  return out;
}

// Offset '1' checks 平仓 and disables the two dated choices, '3' checks 平今 and '4' checks 平昨. What
// happens to those two later depends on the exchange of the instrument picked or typed: SHFE and
// INE enable them, while DCE and CFFEX disable them and move the check to 平仓.
TEST_F(ForceCloseDlgTest, PresetsAndClicksSetTheControls) {
  struct Case {
    const char* name;
    std::function<void(ForceClosePresets&)> preset;
    std::function<void(CForceCloseDlg&)> act;
    const char* radios;  // 平多 平空 平仓 平今 平昨
    const char* volume;
    int hedge;
    const char* account;
    const char* instrument;
  } cases[] = {
      {"no presets", nullptr, nullptr, "1 0 1 0 0", "1", 0, "", ""},
      {"short, today, 7 lots, hedge",
       [](ForceClosePresets& p) {
         // Direction '1' in the presets checks 平空, but the record queued for 平空 carries '0', as
         // the byte test shows. The preset and the record code the direction in opposite ways, so
         // neither value can be copied to the other. Hedge '3' selects entry 1.
         p.direction = '1', p.offset = '3', p.volume = 7, p.hedge = '3', p.accountId = "8002";
         p.instrumentId = "rb2410";
       },
       nullptr, "0 1 0 1 0", "7", 1, "8002", "rb2410"},
      {"yesterday, volume 0 shows 1", [](ForceClosePresets& p) { p.offset = '4', p.volume = 0; }, nullptr,
       "1 0 0 0 1", "1", 0, "", ""},
      // Filling the presets looks up no instrument: an SHFE preset keeps the two disabled.
      {"offset 1 disables today and yesterday",
       [](ForceClosePresets& p) { p.offset = '1', p.instrumentId = "rb2410"; }, nullptr, "1 0 1 0- 0-", "1", 0, "",
       "rb2410"},
      {"choosing an SHFE instrument enables them again", [](ForceClosePresets& p) { p.offset = '1'; },
       [](CForceCloseDlg& d) { d.OnInstrumentSelChange(d.m_instrumentList.FindStringExact("rb2410")); },
       "1 0 1 0 0", "1", 0, "", "rb2410"},
      {"INE in lower case counts as INE", [](ForceClosePresets& p) { p.offset = '1'; },
       [](CForceCloseDlg& d) { d.OnInstrumentEditChange("sc2410"); }, "1 0 1 0 0", "1", 0, "", "sc2410"},
      {"typing a DCE instrument disables them and checks 平仓", [](ForceClosePresets& p) { p.offset = '3'; },
       [](CForceCloseDlg& d) { d.OnInstrumentEditChange("m2409"); }, "1 0 1 0- 0-", "1", 0, "", "m2409"},
      {"text naming no instrument changes nothing", [](ForceClosePresets& p) { p.offset = '3'; },
       [](CForceCloseDlg& d) { d.OnInstrumentEditChange("m24"); }, "1 0 0 1 0", "1", 0, "", "m24"},
      {"a pick with no item takes the edit's text",
       [](ForceClosePresets& p) { p.offset = '4', p.instrumentId = "IF2409"; },
       [](CForceCloseDlg& d) { d.OnInstrumentSelChange(-1); }, "1 0 1 0- 0-", "1", 0, "", "IF2409"},
      {"radio groups are exclusive", nullptr,
       [](CForceCloseDlg& d) {
         // The first click moves only the direction group. The next two both fall in the offset
         // group, where the last one wins, so 平今 ends checked and 平昨 does not.
         d.OnRadioClicked(R::CloseShort);
         d.OnRadioClicked(R::CloseYesterday);
         d.OnRadioClicked(R::CloseToday);
       },
       "0 1 0 1 0", "1", 0, "", ""},
      {"a disabled radio takes no click", [](ForceClosePresets& p) { p.offset = '1'; },
       [](CForceCloseDlg& d) { d.OnRadioClicked(R::CloseToday); }, "1 0 1 0- 0-", "1", 0, "", ""},
      {"the spinner at 0 pressed down stays at 0", [](ForceClosePresets& p) { p.volume = 1; },
       [](CForceCloseDlg& d) {
         // A positive delta lowers the volume: 1 becomes 0, and the second press would give -1 but
         // leaves 0.
         EXPECT_EQ(d.OnVolumeDeltaPos(1), 0);
         d.OnVolumeDeltaPos(1);
       },
       "1 0 1 0 0", "0", 0, "", ""},
      {"the up arrow (delta -1) raises, other deltas rewrite", [](ForceClosePresets& p) { p.volume = 4; },
       [](CForceCloseDlg& d) {
         // Delta -1 takes 4 to 5. The delta of 5 then writes the same 5 back; used as a step it
         // would have given 0 or 10.
         d.OnVolumeDeltaPos(-1);
         d.OnVolumeDeltaPos(5);
       },
       "1 0 1 0 0", "5", 0, "", ""},
  };
  // Each case gets a new dialog, so no click carries over. A nullptr in the table makes an empty
  // std::function, which tests false and is skipped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForceClosePresets presets;
    if (c.preset) c.preset(presets);
    std::unique_ptr<CForceCloseDlg> dialog = Open(presets);
    if (c.act) c.act(*dialog);
    EXPECT_EQ(Radios(*dialog), c.radios);
    EXPECT_EQ(dialog->GetVolumeText(), c.volume);
    EXPECT_EQ(dialog->m_nHedgeSel, c.hedge);
    EXPECT_EQ(dialog->m_strAccountText, c.account);
    EXPECT_EQ(dialog->m_strInstrumentText, c.instrument);
  }
}

// The fixture adds the instruments as rb, sc, m, IF, so the order expected here can't come from
// the order of insertion.
TEST_F(ForceCloseDlgTest, TheBoxesListAccountsAndTradedInstrumentsSorted) {
  std::unique_ptr<CForceCloseDlg> dialog = Open();
  EXPECT_EQ(dialog->m_accountList.Entries(), (std::vector<std::string>{"8001", "8002"}));
  // Neither TAS (class 7), excluded (class 9) nor stopped instruments; letters sort without case.
  EXPECT_EQ(dialog->m_instrumentList.Entries(), (std::vector<std::string>{"IF2409", "m2409", "rb2410", "sc2410"}));
}

// Both checks judge the whole text rather than one typed character, which is how "3.5.1" is caught
// at its second point. The empty text passes both, so an edit can be cleared.
TEST_F(ForceCloseDlgTest, TheEditsTakeDigitsAndThePriceOnePoint) {
  struct Case {
    const char* text;
    bool price;
    bool volume;
  } cases[] = {
      {"", true, true},       {"35", true, true},      {"35.5", true, false}, {".5", true, false},
      {"3.5.1", false, false}, {"35OO", false, false}, {"-3", false, false},  {"1e3", false, false},
  };
  std::unique_ptr<CForceCloseDlg> dialog = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CForceCloseDlg::IsPriceText(c.text), c.price);
    EXPECT_EQ(CForceCloseDlg::IsVolumeText(c.text), c.volume);
  }
  // A refused text leaves what the edit had: "35OO" never becomes 35.
  ASSERT_TRUE(dialog->SetVolumeText("35"));
  EXPECT_FALSE(dialog->SetVolumeText("35OO"));
  EXPECT_EQ(dialog->GetVolumeText(), "35");
  ASSERT_TRUE(dialog->SetPriceText("3521.5"));
  EXPECT_FALSE(dialog->SetPriceText("3521.5."));
  EXPECT_EQ(dialog->GetPriceText(), "3521.5");
}

// All faults are present at the start, and each step mends just the one reported last. Account
// 9999 hides the TAS instrument, which hides the unknown x9999, which hides the volume of 0. Were
// two checks swapped, the list of boxes would come out in another order.
TEST_F(ForceCloseDlgTest, TheFourRefusalsComeInOrderAndNothingIsQueued) {
  std::unique_ptr<CForceCloseDlg> dialog = Open();
  dialog->m_strAccountText = "9999";
  dialog->m_strInstrumentText = "rb2410&TAS";
  ASSERT_TRUE(dialog->SetVolumeText("0"));
  dialog->OnOrderButton();
  dialog->m_strAccountText = "8001";
  dialog->OnOrderButton();
  dialog->m_strInstrumentText = "x9999";
  dialog->OnOrderButton();
  dialog->m_strInstrumentText = "rb2410";
  dialog->OnOrderButton();
  // Enter does nothing at all.
  dialog->OnOK();
  // Four boxes for four orders: the call of OnOK adds no fifth.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{CForceCloseDlg::kNoAccountText, CForceCloseDlg::kTasText,
                                               CForceCloseDlg::kBadInstrumentText, CForceCloseDlg::kBadVolumeText}));
  EXPECT_TRUE(m_queue.queued.empty());
  // The controls keep their contents.
  EXPECT_EQ(dialog->GetVolumeText(), "0");
  EXPECT_EQ(dialog->m_strInstrumentText, "rb2410");
}

// 平多 has to send direction '1' and 平空 '0', since closing a long position sells and closing a short
// one buys. The offsets are '1', '3' and '4' for 平仓, 平今 and 平昨, and the hedge selection 0 or 1
// becomes '1' or '3'.
TEST_F(ForceCloseDlgTest, TheRecordsBytesForEachChoice) {
  struct Case {
    const char* name;
    R direction;
    R offset;
    int hedgeSel;
    // Settings stay in the fixture from one case to the next, so the rows with -1 must come before
    // any row that inserts a value. Placed after the row with 1, they would run with the setting
    // on.
    int setting20;  // -1 absent
    char wantDirection;
    char wantOffset;
    char wantHedge;
    int wantMode;
  } cases[] = {
      {"平多 平仓 投机", R::CloseLong, R::Close, 0, -1, '1', '1', '1', 0},
      {"平空 平今 套保", R::CloseShort, R::CloseToday, 1, -1, '0', '3', '3', 0},
      {"平多 平昨 套保, setting 20 on", R::CloseLong, R::CloseYesterday, 1, 1, '1', '4', '3', 1},
      {"平空 平仓 投机, setting 20 at 2", R::CloseShort, R::Close, 0, 2, '0', '1', '1', 0},
      {"setting 20 at 0", R::CloseLong, R::Close, 0, 0, '1', '1', '1', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue outlives the case's dialog. Without the clear, the size of 1 checked below would
    // hold for the first case only.
    m_queue.queued.clear();
    if (c.setting20 >= 0) SetCheckFrozen(c.setting20);
    std::unique_ptr<CForceCloseDlg> dialog = Open();
    dialog->m_strAccountText = "8002";
    dialog->m_strInstrumentText = "rb2410";
    dialog->OnRadioClicked(c.direction);
    dialog->OnRadioClicked(c.offset);
    dialog->m_nHedgeSel = c.hedgeSel;
    ASSERT_TRUE(dialog->SetVolumeText("12"));
    ASSERT_TRUE(dialog->SetPriceText("3521.5"));
    dialog->OnOrderButton();
    ASSERT_EQ(m_queue.queued.size(), 1u);
    // Only the value 1 gives mode 1. Absent, 0 and 2 all give 0, so the setting is not a test for
    // non-zero.
    EXPECT_EQ(m_queue.queued[0].mode, c.wantMode);
    EXPECT_EQ(m_queue.queued[0].replyWnd, dialog->GetHandle());
    // Rules out a match of two zero handles on the line before, which would leave refusals with no
    // window to go to.
    EXPECT_NE(dialog->GetHandle(), 0u);

    // The expected record is laid out by byte offset instead of through the struct, so a moved
    // field or changed packing fails the test. The zero fill matters as well: the comparison
    // covers all 88 bytes, including the ends of the texts and the gaps between fields.
    unsigned char want[88] = {};
    std::memcpy(want, "8002", 4);
    std::memcpy(want + 24, "rb2410", 6);
    want[55] = static_cast<unsigned char>(c.wantDirection);
    // Exactly four bytes are copied, to offsets 56 to 59. The price starts at 64, so bytes 60 to
    // 63 have to be zero in the record too.
    const int32_t volume = 12;
    std::memcpy(want + 56, &volume, 4);
    const double price = 3521.5;
    std::memcpy(want + 64, &price, 8);
    want[72] = static_cast<unsigned char>(c.wantOffset);
    want[77] = static_cast<unsigned char>(c.wantHedge);
    EXPECT_EQ(std::memcmp(&m_queue.queued[0].record, want, sizeof want), 0);
    // The dialog stays open for another order.
    dialog->OnOrderButton();
    // A second press sends the same order again, with no question asked and no control cleared.
    EXPECT_EQ(m_queue.queued.size(), 2u);
    EXPECT_TRUE(m_prompt.GetAsked().empty());
  }
}

// No click and no volume are set here, so the 1 in the record comes from the opening state of the
// edit. An empty price is not refused: it goes out as 0.0.
TEST_F(ForceCloseDlgTest, AnEmptyPriceSendsZeroAndTheVolumeOfTheEdit) {
  std::unique_ptr<CForceCloseDlg> dialog = Open();
  dialog->m_strAccountText = "8001";
  dialog->m_strInstrumentText = "m2409";
  dialog->OnOrderButton();
  ASSERT_EQ(m_queue.queued.size(), 1u);
  EXPECT_EQ(m_queue.queued[0].record.Price, 0.0);
  EXPECT_EQ(m_queue.queued[0].record.Volume, 1);
}

TEST_F(ForceCloseDlgTest, ARefusalIsShownAndOneAfterTheEndStaysWithItsSender) {
  std::unique_ptr<CForceCloseDlg> dialog = Open();
  auto refusal = std::make_unique<Kelvo_String>("请检查持仓");
  ASSERT_TRUE(PostWndMessage(dialog->GetHandle(), UM_CloseOrderRefused, refusal));
  // The post only queues the message. The dialog's handler runs inside Pump on this thread, so the
  // box can't be checked before it.
  WndSystem::Queue().Pump();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"请检查持仓"});
  EXPECT_EQ(m_prompt.GetAsked()[0].kind, ScriptedPrompt::kInformation);

  // Once the dialog ended its window is gone: the engine's post fails and the text stays the engine's.
  const WndHandle ended = dialog->GetHandle();
  dialog.reset();
  auto late = std::make_unique<Kelvo_String>("未找到账户");
  EXPECT_FALSE(PostWndMessage(ended, UM_CloseOrderRefused, late));
  // PostWndMessage takes the pointer by reference and leaves it filled when the post fails, so the
  // caller still owns the text and frees it.
  EXPECT_NE(late, nullptr);
  WndSystem::Queue().Pump();
  EXPECT_EQ(Boxes().size(), 1u);
}

}  // namespace
