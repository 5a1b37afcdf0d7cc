/*
 * Lets a settings page run without the real frame and shows afterwards what it did. SettingsTest
 * builds a host over the test's database; the host loads the settings store and hands its single
 * call list by reference to each view double. A page fetches the views through the host's getters,
 * and each recorded call adds one line, so the order across views can be compared. TakeCalls
 * empties that list, while the prompt texts stay until the host is replaced. Rows are changed and
 * read with Exec and Text, and a change made behind the store needs ReloadHost to be seen.
 */
#pragma once
// What the settings tests share: the frame as a recording double of
// SettingsHost over a copy of the upgraded config.dat, the model's real
// instrument store and system settings, views that write their calls into one
// list, and a data manager double that answers the held-instruments request
// with UM_HeldInstruments from the instrument store.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountInfoViewSettings.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "DockedView.h"
#include "FramePanes.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoFilePicker.h"
#include "KelvoFontPicker.h"
#include "KelvoPrompt.h"
#include "MessageViewSettings.h"
#include "PostWndMessage.h"
#include "ProductInstrumentIndex.h"
#include "PublicData.h"
#include "RealAccountViewSettings.h"
#include "RealGroupViewSettings.h"
#include "ReportPaneStyle.h"
#include "RiskTrialViewSettings.h"
#include "SettingsHost.h"
#include "SystemConfigManager.h"
#include "VirtualAccountViewSettings.h"
#include "ViewsTestSupport.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

using CallLog = std::vector<std::string>;

// Besides recording, it remembers the seven limits, so a page that reads them back gets what was
// last set.
struct RecordingVirtualAccountView : VirtualAccountViewSettings {
  explicit RecordingVirtualAccountView(CallLog& log) : calls(log) {}
  // A reference to the host's list, which therefore has to outlive the view.
  CallLog& calls;
  // What the getters return until SetRiskConfig is called, in the order of its arguments.
  int32_t tips[7] = {100, 100, 100, 100, 100, 50, 50};
  void LoadFrozenRiskOption() override { calls.push_back("operation.LoadFrozenRiskOption"); }
  void LoadGroupPageMode() override { calls.push_back("operation.LoadGroupPageMode"); }
  void LoadMoneyUnit() override { calls.push_back("operation.LoadMoneyUnit"); }
  void ReloadRows() override { calls.push_back("operation.ReloadRows"); }
  // Stores the values and records them in a single line: 1 to 7 give "operation.SetRiskConfig 1 2
  // 3 4 5 6 7", after which GetAddMarginRiskTip returns 6.
  void SetRiskConfig(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) override {
    const int32_t values[7] = {a, b, c, d, e, f, g};
    std::string call = "operation.SetRiskConfig";
    for (int i = 0; i < 7; ++i) {
      tips[i] = values[i];
      call.append(" ").append(std::to_string(values[i]));
    }
    calls.push_back(call);
  }
  int32_t GetProductVolumeTip() const override { return tips[0]; }
  int32_t GetProductMarginTip() const override { return tips[1]; }
  int32_t GetCancelTimesTip() const override { return tips[2]; }
  int32_t GetTotalVolumeTip() const override { return tips[3]; }
  int32_t GetTotalMarginTip() const override { return tips[4]; }
  int32_t GetAddMarginRiskTip() const override { return tips[5]; }
  int32_t GetForceCloseRiskTip() const override { return tips[6]; }
};

// The "fund." prefix tells these calls from those of the same name in the operation view.
struct RecordingRealAccountView : RealAccountViewSettings {
  explicit RecordingRealAccountView(CallLog& log) : calls(log) {}
  CallLog& calls;
  void LoadFrozenRiskOption() override { calls.push_back("fund.LoadFrozenRiskOption"); }
  void LoadGroupPageMode() override { calls.push_back("fund.LoadGroupPageMode"); }
  void LoadRiskDegreeFormula() override { calls.push_back("fund.LoadRiskDegreeFormula"); }
  void ReloadRows() override { calls.push_back("fund.ReloadRows"); }
};

struct RecordingRealGroupView : RealGroupViewSettings {
  explicit RecordingRealGroupView(CallLog& log) : calls(log) {}
  CallLog& calls;
  void LoadRiskDegreeOption() override { calls.push_back("group.LoadRiskDegreeOption"); }
  void LoadAmountUnit() override { calls.push_back("group.LoadAmountUnit"); }
  void RescaleAmountColumns() override { calls.push_back("group.RescaleAmountColumns"); }
};

struct RecordingAccountInfoView : AccountInfoViewSettings {
  explicit RecordingAccountInfoView(CallLog& log) : calls(log) {}
  CallLog& calls;
  // The flag is part of the recorded text, so a test sees the value as well as the call.
  void ShowClearAllButton(bool show) override { calls.push_back(std::string("info.ShowClearAllButton ") + (show ? "1" : "0")); }
  void ReadRiskProductConfig() override { calls.push_back("info.ReadRiskProductConfig"); }
};

struct RecordingMessageView : MessageViewSettings {
  explicit RecordingMessageView(CallLog& log) : calls(log) {}
  CallLog& calls;
  void LoadKeyWords() override { calls.push_back("message.LoadKeyWords"); }
  void ResetMsg() override { calls.push_back("message.ResetMsg"); }
};

// Keeps the price map and stores it the way the trial does, in a transaction.
struct RecordingRiskTrialView : RiskTrialViewSettings {
  RecordingRiskTrialView(CallLog& log, ConfigDB* database) : calls(log), db(database) {}
  CallLog& calls;
  ConfigDB* db;
  TryRiskPriceMap map;
  void LoadExcludeFrozen() override { calls.push_back("trial.LoadExcludeFrozen"); }
  // Hands out the map itself: a caller's changes take effect at once and leave no line in the call
  // list.
  TryRiskPriceMap& GetPriceSettings() override { return map; }
  void ClearPriceSettings() override {
    calls.push_back("trial.ClearPriceSettings");
    map.clear();
  }
  // Recorded before the work starts, so a failed save is in the list too. The table is replaced as
  // a whole: an empty map leaves it empty.
  bool SavePriceSettings() override {
    calls.push_back("trial.SavePriceSettings");
    ConfigTransaction transaction(db);
    // This return and the one in the loop leave without a commit, and the caller gets false.
    if (transaction.GetBeginResult() != 0 || db->Execute("delete from TryRiskPriceConfig") != 0) return false;
    for (const auto& [key, setting] : map)
      if (db->ExecuteBound("insert into TryRiskPriceConfig values(NULL,'-',?,?,?)",
                           {KelvoDBParam::MakeText(key.c_str(), static_cast<int32_t>(key.size())),
                            KelvoDBParam::MakeInt(setting->priceType), KelvoDBParam::MakeDouble(setting->price)}) != 0)
        return false;
    return transaction.Commit() == 0;
  }
  // Lets a test prepare a price without a recorded call; an existing setting under the same key is
  // replaced.
  void Set(const std::string& key, int type, double price) {
    map[key] = std::make_unique<TryRiskPriceSetting>(TryRiskPriceSetting{type, price});
  }
};

struct RecordingDockedView : DockedView {
  RecordingDockedView(CallLog& log, int pane) : calls(log), paneId(pane) {}
  CallLog& calls;
  int paneId;
  // The pane number is in the text, such as "pane22.ReloadData", because several panes share this
  // type.
  void ReloadData() override { calls.push_back("pane" + std::to_string(paneId) + ".ReloadData"); }
};

struct RecordingFramePanes : FramePanes {
  explicit RecordingFramePanes(CallLog& log) : calls(log) {}
  CallLog& calls;
  // The last figure tells whether the pane is to be activated: "ShowPane 22 1".
  void ShowPane(int id, bool activate) override {
    calls.push_back("ShowPane " + std::to_string(id) + (activate ? " 1" : " 0"));
  }
  void ClosePane(int id) override { calls.push_back("ClosePane " + std::to_string(id)); }
};

// Members are built in the order they are declared and destroyed in reverse. The call list and the
// public data come before the instruments and views that are given their addresses, and have to
// stay there.
class RecordingSettingsHost : public SettingsHost {
  // The database and the log belong to the fixture; the host only points to them.
  ConfigDB* m_db;
  Kelvo_Log* m_log;

 public:
  RecordingSettingsHost(ConfigDB* db, Kelvo_Log* log)
      : m_db(db),
        m_log(log),
        instruments(nullptr, log, &publicData),
        operation(calls),
        fund(calls),
        group(calls),
        info(calls),
        message(calls),
        trial(calls, db),
        panes(calls) {
    // The settings are read once, here. Rows changed later are not seen until a new host is built.
    store.Load(db, log);
    // Only these three panes have a double; GetDockedView returns null for another number.
    for (const int id : {22, 23, 25}) docked[id] = std::make_unique<RecordingDockedView>(calls, id);
  }

  CallLog calls;
  PublicData publicData;
  SystemConfigManager store;
  InstrumentManager instruments;
  ScriptedPrompt prompt;
  ScriptedFilePicker files;
  ScriptedFontPicker fonts;
  CTipSoundManager* sounds = nullptr;  // the frame's, when a test gives one
  RecordingVirtualAccountView operation;
  RecordingRealAccountView fund;
  RecordingRealGroupView group;
  RecordingAccountInfoView info;
  RecordingMessageView message;
  RecordingRiskTrialView trial;
  RecordingFramePanes panes;
  std::map<int, std::unique_ptr<RecordingDockedView>> docked;
  // Filled by the tests and not owned; a pane without an entry gives null.
  std::map<int, ReportPaneStyle*> styles;
  // When false, the view getters return null, as if no view were open. The frame panes, the pane
  // styles and the frame's own calls are not affected.
  bool withViews = true;
  // The instruments the data manager double reports as held.
  std::vector<std::string> held;

  ConfigDB* GetConfigDB() override { return m_db; }
  SystemConfigManager* GetSystemConfig() override { return &store; }
  Kelvo_Log* GetLog() override { return m_log; }
  PublicData* GetPublicData() override { return &publicData; }
  InstrumentManager* GetInstrumentManager() override { return &instruments; }
  KelvoPrompt* GetPrompt() override { return &prompt; }
  KelvoFilePicker* GetFilePicker() override { return &files; }
  KelvoFontPicker* GetFontPicker() override { return &fonts; }
  CTipSoundManager* GetSoundManager() override { return sounds; }
  std::string GetSoundFolder() override { return "Sound"; }
  VirtualAccountViewSettings* GetVirtualAccountView() override { return withViews ? &operation : nullptr; }
  RealAccountViewSettings* GetRealAccountView() override { return withViews ? &fund : nullptr; }
  RealGroupViewSettings* GetRealGroupView() override { return withViews ? &group : nullptr; }
  AccountInfoViewSettings* GetAccountInfoView() override { return withViews ? &info : nullptr; }
  MessageViewSettings* GetMessageView() override { return withViews ? &message : nullptr; }
  RiskTrialViewSettings* GetRiskTrialView() override { return withViews ? &trial : nullptr; }
  DockedView* GetDockedView(int paneId) override {
    const auto found = docked.find(paneId);
    return withViews && found != docked.end() ? found->second.get() : nullptr;
  }
  ReportPaneStyle* GetPaneStyle(int paneId) override {
    const auto found = styles.find(paneId);
    return found != styles.end() ? found->second : nullptr;
  }
  FramePanes* GetFramePanes() override { return &panes; }
  void SetTopmost(bool topmost) override { calls.push_back(std::string("frame.SetTopmost ") + (topmost ? "1" : "0")); }
  void LoadFlashOption() override { calls.push_back("frame.LoadFlashOption"); }
  void LoadAutoLockMinutes() override { calls.push_back("frame.LoadAutoLockMinutes"); }
  void SetGlobalProfitRatioToQueue(double ratio) override {
    char text[64];
    // %g drops trailing zeros, so 5.0 is recorded as "5" and 0.5 as "0.5".
    std::snprintf(text, sizeof(text), "data.SetGlobalProfitRatioToQueue %g", ratio);
    calls.push_back(text);
  }
  // Stands in for the data manager's thread: the answer is posted at once
  // and arrives when the test pumps the queue.
  void ReqHeldInstrumentsToQueue(WndHandle window) override {
    calls.push_back("data.ReqHeldInstrumentsToQueue");
    auto index = std::make_unique<ProductInstrumentIndex>();
    // An id the instrument store does not know is left out of the answer. The others are grouped
    // by product and point to the store's own instruments, so the host has to live until the
    // message is delivered.
    for (const std::string& id : held)
      if (InstrumentInfo* instrument = instruments.FindInstrument(id.c_str()))
        index->Products[instrument->ProductID][id] = instrument;
    PostWndMessage(window, UM_HeldInstruments, index);
  }

  // Calls recorded so far, and forgets them.
  CallLog TakeCalls() {
    // Swapping empties the list but keeps the same object, to which the views hold references.
    CallLog taken;
    taken.swap(calls);
    return taken;
  }
  // Texts of all questions and notices since the host was built, oldest first; TakeCalls does not
  // clear them.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const ScriptedPrompt::Asked& asked : prompt.GetAsked()) texts.push_back(asked.text);
    return texts;
  }
  std::string LastNotice() const { return prompt.GetAsked().empty() ? "" : prompt.GetAsked().back().text; }
};

// Gives each test a fresh host over its database. The host is built after the base SetUp and
// released before the base TearDown, because it uses the base's database and log.
class SettingsTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    host = std::make_unique<RecordingSettingsHost>(m_db.get(), m_log.get());
  }
  void TearDown() override {
    WndSystem::Queue().Pump();  // nothing left for the next test
    host.reset();
    UpgradedConfigTest::TearDown();
  }
  // A failed ASSERT only leaves this function; the test is marked as failed but goes on.
  void Exec(const std::string& sql) { ASSERT_EQ(m_db->Execute(sql.c_str()), 0) << sql; }
  // Makes every statement of kind ("INSERT", "UPDATE" or "DELETE") on table
  // fail, or only those whose row matches when.
  void FailOn(const std::string& kind, const std::string& table, const std::string& when = "1") {
    // Numbers the triggers, since each needs its own name: one test may call this several times on
    // the same table.
    static int count = 0;
    // The trigger aborts just the statement that hits it; rolling back what came before is left to
    // the code under test. The condition "1" holds for each row, while "NEW.id=19" picks a single
    // one.
    Exec("create trigger fail" + std::to_string(++count) + " before " + kind + " on " + table + " when " + when +
         " begin select raise(abort,'forced'); end;");
  }
  // Loads the store again from the file, as the next start would.
  void ReloadHost() { host = std::make_unique<RecordingSettingsHost>(m_db.get(), m_log.get()); }
  std::string Text(const std::string& sql) const {
    KelvoRecordSet* rows = nullptr;
    std::string value = "<none>";
    EXPECT_EQ(m_db->Query(sql.c_str(), &rows), 0) << sql;
    if (rows == nullptr) return value;
    // Copied into the string before Release gives the record set back.
    if (!rows->IsEOF()) value = rows->GetText(0) != nullptr ? rows->GetText(0) : "";
    rows->Release();
    return value;
  }
  static size_t Pump() { return WndSystem::Queue().Pump(); }

  std::unique_ptr<RecordingSettingsHost> host;
};
