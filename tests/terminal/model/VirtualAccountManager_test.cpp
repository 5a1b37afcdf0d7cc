// The operation-account store: look-ups, resets and the collections of both
// stores, and its tables (display order, batch groups, remarks, stop-profit
// settings) in a copy of a version-134 config.dat.
#include "VirtualAccountManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConfigDB.h"
#include "FundAccountTestSupport.h"
#include "MarketPriceSource.h"

namespace {

// The caller receives a raw pointer to hand to a store. The instrument manager may be null, as it
// is for accounts that hold no positions.
VirtualAccount* NewAccount(InstrumentManager* instruments, Kelvo_Log* log, const char* accountId) {
  auto* account = new VirtualAccount(instruments, log);
  account->accountId = accountId;
  return account;
}

// Turns the accounts into texts so that a failed comparison prints ids instead of addresses.
std::vector<std::string> Ids(const std::vector<VirtualAccount*>& accounts) {
  std::vector<std::string> ids;
  for (const VirtualAccount* account : accounts) ids.emplace_back(account->accountId.c_str());
  return ids;
}

// A price source backed by a map. An unknown instrument returns false and leaves the caller's
// price as it was.
class LastPrices : public MarketPriceSource {
 public:
  bool GetLastPrice(const char* instrumentId, double& lastPrice) const override {
    auto it = prices.find(instrumentId);
    if (it == prices.end()) return false;
    lastPrice = it->second;
    return true;
  }
  std::map<std::string, double> prices;
};

class VirtualAccountManagerTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("m2409", "m", "DCE"));
    m_instruments.AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    // The exposure test relies on this delta: the option counts with half of its underlying value.
    m_instruments.FindInstrument("m2409-C-3000")->SetDelta(0.5);
    m_store = std::make_unique<VirtualAccountManager>(m_log.get());
    // AddAccountById receives no store as an argument, so groups reach the accounts through this
    // application-wide pointer.
    SetAppVirtualAccountManager(m_store.get());
    // Added out of order on purpose, so that sorting by id has a visible effect.
    for (const char* id : {"V02", "V01", "V03"}) {
      EXPECT_TRUE(m_store->AddVirtualAccount(NewAccount(&m_instruments, m_log.get(), id)));
    }
  }
  void TearDown() override {
    // The global pointer is cleared before the store is freed, so nothing can reach a dead store,
    // and the store goes before the base fixture's instruments and log.
    SetAppVirtualAccountManager(nullptr);
    m_store.reset();
    FundAccountTest::TearDown();
  }
  PositionInfo* Held(const char* accountId, const char* instrumentId, char direction, int volume, double margin) {
    PositionInfo* p = MakePosition(m_instruments, accountId, instrumentId, direction, volume, margin);
    p->BrokerID[0] = '\0';
    return p;
  }
  std::unique_ptr<VirtualAccountManager> m_store;
};

// Ids match exactly, including case, and a null id finds nothing. A refused account must leave the
// one already held in place, which the pointer comparison after the two refusals proves.
TEST_F(VirtualAccountManagerTest, LookUpsAndARejectedDuplicate) {
  EXPECT_EQ(m_store->GetAccountCount(), 3);
  VirtualAccount* held = m_store->GetVirtualAccount("V01");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(m_store->GetVirtualAccount("v01"), nullptr);
  EXPECT_EQ(m_store->GetVirtualAccount(nullptr), nullptr);
  // The duplicate is freed by the store (the sanitizer build sees a leak otherwise).
  EXPECT_FALSE(m_store->AddVirtualAccount(NewAccount(&m_instruments, m_log.get(), "V01")));
  EXPECT_FALSE(m_store->AddVirtualAccount(nullptr));
  EXPECT_EQ(m_store->GetVirtualAccount("V01"), held);
  EXPECT_EQ(m_store->GetAccountCount(), 3);
  EXPECT_EQ(LogCount("<Warn> VirtualAccountManager::AddVirtualAccount [V01] dropped"), 1);

  // The display order is a list apart from the accounts themselves: three accounts are held, yet
  // index 0 gives null until a sort has built the list.
  EXPECT_EQ(m_store->GetAccountAt(0), nullptr) << "no display order before a sort";
  m_store->SortAccounts();  // no database: the order is built, nothing saved
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V01", "V02", "V03"}));
  EXPECT_EQ(m_store->GetAccountAt(0), held);
  EXPECT_EQ(m_store->GetAccountAt(m_store->GetAccountCount()), nullptr);
  EXPECT_EQ(m_store->GetAccountAt(-1), nullptr);
  // Without a database a save answers -1, while the sort above still put its order in place in
  // memory.
  EXPECT_EQ(m_store->SaveListOrder(), -1);
  EXPECT_TRUE(m_store->DeleteAllAccounts());
  EXPECT_EQ(m_store->GetAccountCount(), 0);
  // Deleting the accounts has to empty the display order as well, or index 0 would lead to a freed
  // account.
  EXPECT_EQ(m_store->GetAccountAt(0), nullptr);
}

// The three resets cover different things and are called one after the other so that each effect
// can be seen: the limit states, then cancelLimit, then the volume, balance and cancel figures
// with the two ratios.
TEST_F(VirtualAccountManagerTest, ResetsAfterAReconnection) {
  VirtualAccount* account = m_store->GetVirtualAccount("V02");
  account->cancelLimit = 5;
  account->positionVolume = 10;
  account->positionBalance = 1000;
  account->cancelTimes = 3;
  account->forceClose = 0.2;
  account->append = 0.5;
  account->AddPositionLimit(new PositionLimitState);
  account->AddPosition(Held("V02", "rb2405", '0', 1, 10));
  account->AddCancelTimes(new CancelTimesInfo("rb2405", 1));

  EXPECT_TRUE(m_store->ClearAllPositionLimits());
  EXPECT_TRUE(account->positionLimits.empty());
  // Dropping the limit states must not touch the positions.
  EXPECT_EQ(account->GetPositionCount(), 1);
  EXPECT_TRUE(m_store->ResetAccountFlags());
  EXPECT_EQ(account->cancelLimit, 0);
  EXPECT_TRUE(m_store->ResetAccountLimits());
  EXPECT_EQ(account->positionVolume, 0);
  EXPECT_EQ(account->positionBalance, 0);
  EXPECT_EQ(account->cancelTimes, 0);
  EXPECT_EQ(account->forceClose, 0);
  EXPECT_EQ(account->append, 0);
  // The counter cancelTimes went to 0, but the per-instrument record added above stays.
  EXPECT_EQ(account->GetCancelTimesCount(), 1);
}

TEST_F(VirtualAccountManagerTest, ANewLoginDropsThePositionsAndTheLimitFiguresButKeepsTheLimits) {
  // Nothing asks for the limits again after a new login: each state keeps
  // its product and limits, and starts again without figures or alerts.
  VirtualAccount* account = m_store->GetVirtualAccount("V02");
  account->AddPosition(Held("V02", "rb2405", '0', 9, 900));
  account->AddCancelTimes(new CancelTimesInfo("rb2405", 1));
  auto* limit = new PositionLimitState;
  CopyText(limit->ProductID, "rb");
  limit->VolumeLimit = 10;
  limit->MarginLimit = 1000;
  limit->SetVolume(9);
  limit->SetMargin(900);
  // 9 of 10 lots and 900 of 1000 margin are both 90 percent, past the notice level of 80, so both
  // warnings are raised.
  limit->Evaluate(80, 80);
  ASSERT_TRUE(limit->VolumeWarning && limit->MarginWarning);
  limit->SetVolumeWarnSent(true);
  limit->SetMarginWarnSent(true);
  // The exceeded marks are set by hand although neither limit is reached, so that the test sees
  // all four marks being cleared.
  limit->SetVolumeExceededSent(true);
  limit->SetMarginExceededSent(true);
  account->AddPositionLimit(limit);

  m_store->ClearAllPositions();
  EXPECT_EQ(account->GetPositionCount(), 0);
  EXPECT_EQ(account->GetCancelTimesCount(), 1);
  ASSERT_EQ(account->positionLimits.size(), 1u);
  // The same object is kept and only its figures are reset, which is why the test can go on
  // reading through its own pointer.
  EXPECT_EQ(account->positionLimits[0].get(), limit);
  EXPECT_STREQ(limit->ProductID, "rb");
  EXPECT_EQ(limit->VolumeLimit, 10);
  EXPECT_EQ(limit->MarginLimit, 1000);
  EXPECT_EQ(limit->GetVolume(), 0);
  EXPECT_EQ(limit->Margin, 0);
  EXPECT_FALSE(limit->VolumeWarning || limit->VolumeExceeded || limit->MarginWarning || limit->MarginExceeded);
  EXPECT_FALSE(limit->IsVolumeWarnSent() || limit->IsMarginWarnSent() || limit->IsVolumeExceededSent() ||
               limit->IsMarginExceededSent());
}

TEST_F(VirtualAccountManagerTest, CollectionsOfTheMarketValueCheckerAndTheRiskEngine) {
  VirtualAccount* v1 = m_store->GetVirtualAccount("V01");
  VirtualAccount* v2 = m_store->GetVirtualAccount("V02");
  PositionInfo* rb = Held("V01", "rb2405", '0', 2, 300);
  PositionInfo* call = Held("V01", "m2409-C-3000", '0', 1, 100);
  // This instrument is not known to the manager. It is missing from both instrument collections,
  // but its margin still counts in the ratio below.
  PositionInfo* unknown = Held("V01", "zz999", '1', 1, 50);
  for (PositionInfo* p : {rb, call, unknown}) v1->AddPosition(p);
  PositionInfo* m = Held("V02", "m2409", '1', 3, 200);
  m->MarketValue = 5;
  v2->AddPosition(m);
  // This figure is the divisor of the margin ratio. V02 leaves it at 0 and gets the fixed ratio
  // 1.0 instead of a division by zero.
  v1->DanimicProfit = 1000;

  // The entry put in beforehand shows that collecting adds to the caller's map and does not clear
  // it.
  std::map<std::string, std::string> nonOptions{{"kept", "kept"}};
  m_store->CollectNonOptionInstruments(nonOptions);
  EXPECT_EQ(nonOptions, (std::map<std::string, std::string>{{"kept", "kept"}, {"m2409", "m2409"},
                                                             {"rb2405", "rb2405"}}));
  std::map<std::string, InstrumentInfo*> instruments;
  m_store->CollectPositionInstruments(instruments);
  // Three distinct instruments over all accounts: rb2405 and the option from V01, and m2409 from
  // V02.
  ASSERT_EQ(instruments.size(), 3u);
  EXPECT_EQ(instruments.at("m2409-C-3000"), m_instruments.FindInstrument("m2409-C-3000"));

  std::map<std::string, double> ratios;
  m_store->CollectNetMarginRatios(ratios);
  // Long margins add and short ones subtract: 300 + 100 - 50 is 350, and over 1000 that gives
  // 0.35.
  EXPECT_DOUBLE_EQ(ratios.at("V01"), (300 + 100 - 50) / 1000.0);
  EXPECT_EQ(ratios.at("V02"), 1.0) << "equity 0";
  EXPECT_EQ(ratios.size(), 3u);

  rb->MarketValue = 30000;
  m->MarketValue = 12000;
  // An option counts by delta times underlying value, and a short position counts negative. V01
  // comes to 30000 + 0.5 * 30000 = 45000 and V02 to -12000, while V03, which holds nothing, still
  // gets an entry of 0.
  call->UnderlyingValue = 30000;
  std::unique_ptr<AccountValueMaps> exposure = m_store->CollectExposureValues();
  ASSERT_NE(exposure, nullptr);
  EXPECT_DOUBLE_EQ(exposure->FirstMap.at("V01"), 30000 + 0.5 * 30000);
  EXPECT_DOUBLE_EQ(exposure->FirstMap.at("V02"), -12000);
  EXPECT_EQ(exposure->FirstMap.at("V03"), 0);
  EXPECT_TRUE(exposure->SecondMap.empty());

  // Only positions of listed accounts worth almost nothing are revalued.
  rb->MarketValue = 0;
  m->MarketValue = 0.0005;
  LastPrices view;
  view.prices = {{"rb2405", 3500}, {"m2409", 3000}};
  // The refresh walks the display order, which is still empty here, so even a value of 0 stays as
  // it is.
  m_store->RefreshZeroPositionValues(&view);
  EXPECT_EQ(rb->MarketValue, 0) << "not listed before a sort";
  m_store->SortAccounts();
  // Exactly on the border: a value has to lie below 0.001 to be worked out again, so this one is
  // kept.
  m->MarketValue = 0.001;
  m_store->RefreshZeroPositionValues(&view);
  // 2 lots at 3500 with a factor of 10 give 70000.
  EXPECT_DOUBLE_EQ(rb->MarketValue, 2 * 3500 * 10);
  EXPECT_DOUBLE_EQ(m->MarketValue, 0.001) << "at 0.001 the value stands";
  m->MarketValue = 0;
  // Without a price source nothing is revalued, not even a value of 0.
  m_store->RefreshZeroPositionValues(nullptr);
  EXPECT_EQ(m->MarketValue, 0);
}

TEST_F(VirtualAccountManagerTest, BatchGroupsCopyAndFindTheirMembers) {
  VirtualBatchAccountGroup edited;
  edited.name = "g1";
  edited.AddAccountById("V03");
  edited.AddAccountById("V09");  // not held
  edited.AddAccountById("V01");
  // Members keep the order in which they were added, and an id the store does not hold is passed
  // over.
  EXPECT_EQ(Ids(edited.members), (std::vector<std::string>{"V03", "V01"}));
  EXPECT_TRUE(edited.HasAccount("V01"));
  EXPECT_FALSE(edited.HasAccount("v01"));
  EXPECT_EQ(edited.expanded, 0);
  EXPECT_EQ(edited.shownInBar, 1);

  m_store->AddBatchGroup(edited);
  VirtualBatchAccountGroup other;
  other.name = "g1";
  other.AddAccountById("V02");
  // A second group with a name already in use is ignored, so the members of the first one remain.
  m_store->AddBatchGroup(other);
  ASSERT_EQ(m_store->GetBatchGroups().size(), 1u);
  const VirtualBatchAccountGroup& stored = *m_store->GetBatchGroups().at("g1");
  EXPECT_EQ(Ids(stored.members), (std::vector<std::string>{"V03", "V01"}));

  VirtualBatchAccountGroup copy;
  copy.AddAccountById("V02");
  // Copying takes over the name but appends the members to those already in the target. The result
  // 2 is the number of members copied, not the 3 the target ends up with.
  EXPECT_EQ(stored.CopyTo(copy), 2);
  EXPECT_STREQ(copy.name.c_str(), "g1");
  EXPECT_EQ(Ids(copy.members), (std::vector<std::string>{"V02", "V03", "V01"}));
  copy.RemoveAccount("V03");
  // Removing an id that is not a member changes nothing.
  copy.RemoveAccount("V09");
  EXPECT_EQ(Ids(copy.members), (std::vector<std::string>{"V02", "V01"}));
  m_store->DeleteAllGroups();
  EXPECT_TRUE(m_store->GetBatchGroups().empty());
  EXPECT_EQ(m_store->GetAccountCount(), 3) << "groups never free accounts";
}

// A copy of the config.dat the build ships (schema version 134), reached
// through a database object that records what it is asked and can be told to
// fail the display-order query.
class VirtualAccountTablesTest : public ModelFolderTest {
 protected:
  // Statements with and without bound values share one list, so a test can check a whole
  // transaction in order. Queries are kept apart.
  class RecordingConfigDB : public ConfigDB {
   public:
    using ConfigDB::ConfigDB;
    using ConfigDB::ExecuteBound;
    enum SortQueryFault { None, Fails, NoRecordSet };
    int Execute(const char* sql) override {
      // Logged before it runs, so a statement the engine refuses appears in the list too.
      statements.emplace_back(sql);
      const int rc = ConfigDB::Execute(sql);
      // A commit the engine ran, and so closed its level, but reported as
      // failed, as a commit that loses its lock is.
      if (failCommit && rc == 0 && std::string(sql) == "Commit Transaction;") {
        // The flag clears itself, so one commit is reported as failed with 5 and later ones give
        // their real result.
        failCommit = false;
        return 5;
      }
      return rc;
    }
    int ExecuteBound(const char* sql, const KelvoDBParam* params, int count) override {
      std::string text = sql;
      // Each value is appended in brackets, as in "insert into VirAccount values(?,?) [0] [V01]",
      // so one text checks the SQL and its values together.
      for (int i = 0; i < count; ++i) {
        text += " [" + (params[i].m_type == KelvoDBParam::Text ? std::string(params[i].m_text)
                                                               : std::to_string(params[i].m_integer)) + "]";
      }
      statements.push_back(text);
      return ConfigDB::ExecuteBound(sql, params, count);
    }
    int Query(const char* sql, KelvoRecordSet** recordSet) override {
      queries.emplace_back(sql);
      // Only the pin query is hit; the query for the saved list still works. Both faults hand back
      // a null record set, but just one of them also returns an error code.
      if (sortFault != None && std::string(sql).find("from AccountSort") != std::string::npos) {
        *recordSet = nullptr;
        return sortFault == Fails ? 1 : 0;
      }
      return ConfigDB::Query(sql, recordSet);
    }
    std::vector<std::string> statements;
    std::vector<std::string> queries;
    SortQueryFault sortFault = None;
    bool failCommit = false;
  };

  void SetUp() override {
    ModelFolderTest::SetUp();
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    // The copy must be in place before either connection opens, because Open expects to find an
    // existing database.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
    m_db = Open<ConfigDB>();
    // The store works through this connection, while m_db prepares rows and reads results. Reading
    // from a second connection shows what was really committed.
    m_recording = Open<RecordingConfigDB>();
    m_store = NewStore();
  }
  void TearDown() override {
    // Taken down from the outside in: the global pointer, then the store, then the connection the
    // store uses.
    SetAppVirtualAccountManager(nullptr);
    m_store.reset();
    m_recording.reset();
    m_db.reset();
    ModelFolderTest::TearDown();
  }

  template <typename T>
  std::unique_ptr<T> Open() {
    auto db = std::make_unique<T>(TestEngine().Create());
    // Starts as true so that the check below proves that Open itself set it to false.
    bool created = true;
    EXPECT_EQ(db->Open(At("config.dat").c_str(), created), 0);
    EXPECT_FALSE(created);
    return db;
  }
  // The application's store over config.dat, with accounts V01, V02, V03 and "o'k".
  std::unique_ptr<VirtualAccountManager> NewStore() {
    auto store = std::make_unique<VirtualAccountManager>(m_log.get(), m_recording.get());
    // The ids are out of order to make sorting visible, and the quote in "o'k" would break any SQL
    // put together from plain text.
    for (const char* id : {"V03", "V01", "o'k", "V02"}) store->AddVirtualAccount(NewAccount(nullptr, m_log.get(), id));
    // In tests that write m_store = NewStore(), the global already points to the new store when
    // the assignment frees the old one.
    SetAppVirtualAccountManager(store.get());
    return store;
  }
  static KelvoDBParam T(const char* text) { return KelvoDBParam::MakeText(text); }
  static KelvoDBParam I(int value) { return KelvoDBParam::MakeInt(value); }
  // A failed ASSERT leaves only this helper; the test itself goes on with the failure recorded.
  void Insert(const char* sql, std::initializer_list<KelvoDBParam> params) {
    ASSERT_EQ(m_db->ExecuteBound(sql, params), 0) << sql;
  }
  // Positions count from 0 in the order given, so V02 followed by o'k is saved as 0/V02 and 1/o'k.
  void SaveList(std::initializer_list<const char*> ids) {
    int number = 0;
    for (const char* id : ids) Insert("insert into VirAccount values(?,?)", {I(number++), T(id)});
  }
  void Pin(int panel, const char* id, int number) {
    Insert("insert into AccountSort values(?,?,?)", {I(panel), T(id), I(number)});
  }
  // Rows as "a/b/..." texts, read through the other connection.
  std::vector<std::string> Rows(const char* sql, int columns) const {
    std::vector<std::string> rows;
    KelvoRecordSet* set = nullptr;
    EXPECT_EQ(m_db->Query(sql, &set), 0) << sql;
    // The check above does not stop the function, so a failed query must leave here before the
    // null record set is used.
    if (set == nullptr) return rows;
    for (; !set->IsEOF(); set->Next()) {
      std::string row;
      for (int i = 0; i < columns; ++i) {
        if (i > 0) row += '/';
        row += set->GetText(i);
      }
      rows.push_back(row);
    }
    // The record set came back as a raw pointer and has to be given back once the rows are copied
    // into strings.
    set->Release();
    return rows;
  }
  std::vector<std::string> ListRows() const { return Rows("select list,account from VirAccount order by list", 2); }
  std::vector<std::string> Pinned() const {
    std::vector<std::string> ids;
    for (const auto& entry : m_store->GetAccounts()) {
      if (entry.second->pinned) ids.push_back(entry.first);
    }
    return ids;
  }
  // Holds texts and no account pointers, so the result can be compared after the store it came
  // from has been replaced.
  std::map<std::string, std::vector<std::string>> Groups() const {
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto& entry : m_store->GetBatchGroups()) groups[entry.first] = Ids(entry.second->members);
    return groups;
  }
  void AddGroup(const char* name, std::initializer_list<const char*> members) {
    VirtualBatchAccountGroup group;
    group.name = name;
    for (const char* id : members) group.AddAccountById(id);
    m_store->AddBatchGroup(group);
  }

  std::unique_ptr<ConfigDB> m_db;
  std::unique_ptr<RecordingConfigDB> m_recording;
  std::unique_ptr<VirtualAccountManager> m_store;
};

TEST_F(VirtualAccountTablesTest, WithoutASavedListAccountsAreListedByIdAndTheListIsWritten) {
  Pin(5, "V03", 0);  // pins count only for accounts of the saved list
  m_store->SortAccounts();
  // Ids sort by character code: the capital V comes before the small o, which puts "o'k" last.
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V01", "V02", "V03", "o'k"}));
  EXPECT_TRUE(Pinned().empty());
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V01", "1/V02", "2/V03", "3/o'k"}));
  // The table is rewritten as a whole, and the delete and the inserts sit in one transaction, so a
  // failure cannot leave half a list.
  EXPECT_EQ(m_recording->statements,
            (std::vector<std::string>{"Begin TransAction;", "delete from VirAccount",
                                      "insert into VirAccount values(?,?) [0] [V01]",
                                      "insert into VirAccount values(?,?) [1] [V02]",
                                      "insert into VirAccount values(?,?) [2] [V03]",
                                      "insert into VirAccount values(?,?) [3] [o'k]", "Commit Transaction;"}));
  // With no saved list the pins are not even asked for, which is why one query is all there is.
  EXPECT_EQ(m_recording->queries, (std::vector<std::string>{"select list,account from VirAccount"}));

  // The next start finds V03 in the saved list and pins it.
  m_store = NewStore();
  // The first sort wrote V03 to the list, so its pin now counts. V03 moves to the front, and the
  // list is saved again in the new order.
  m_store->SortAccounts();
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V03", "V01", "V02", "o'k"}));
  EXPECT_EQ(Pinned(), (std::vector<std::string>{"V03"}));
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V03", "1/V01", "2/V02", "3/o'k"}));
}

TEST_F(VirtualAccountTablesTest, PinnedAccountsComeFirstInTheOrderOfTheirRows) {
  SaveList({"V02", "o'k", "V01", "V03", "V09"});
  Pin(5, "V03", 0);
  Pin(6, "V02", 1);  // the fund-account panel
  Pin(5, "V09", 2);  // saved but not held
  Pin(5, "o'k", 3);
  Pin(5, "o'k", 4);  // named twice, listed once
  m_store->SortAccounts();
  // The pins of panel 5 lead by their number, V03 with 0 and then o'k with 3. The others follow by
  // id, not in the saved order, so V01 comes before V02, whose pin belongs to panel 6.
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V03", "o'k", "V01", "V02"}));
  EXPECT_EQ(Pinned(), (std::vector<std::string>{"V03", "o'k"}));
  // V09 was in the saved list but is not held, so the rewrite drops it.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V03", "1/o'k", "2/V01", "3/V02"}));
}

// A saved list alone does not decide the order: without pins the accounts go by id, and V01 and
// o'k, which the list lacked, are written to it.
TEST_F(VirtualAccountTablesTest, ASortQueryWithoutRowsListsByIdAndSaves) {
  SaveList({"V03", "V02"});
  m_store->SortAccounts();
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V01", "V02", "V03", "o'k"}));
  EXPECT_TRUE(Pinned().empty());
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V01", "1/V02", "2/V03", "3/o'k"}));
}

TEST_F(VirtualAccountTablesTest, AFailedSortQueryListsEveryAccountByIdAndSavesNothing) {
  for (auto fault : {RecordingConfigDB::Fails, RecordingConfigDB::NoRecordSet}) {
    ASSERT_EQ(m_db->Execute("delete from VirAccount"), 0);
    SaveList({"V03", "V02"});
    // A new store for each fault, so no order or pin is carried over from the previous round.
    m_store = NewStore();
    m_recording->sortFault = fault;
    m_recording->statements.clear();
    m_store->SortAccounts();
    EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V01", "V02", "V03", "o'k"})) << fault;
    EXPECT_TRUE(Pinned().empty()) << fault;
    // With the pins unknown, saving would replace the list with an order that leaves them out, so
    // the old rows have to stay untouched.
    EXPECT_TRUE(m_recording->statements.empty()) << fault;
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V03", "1/V02"})) << fault;
  }
  EXPECT_EQ(LogCount("<Error> VirtualAccountManager::SortAccounts: [select panelid,accountid,number from AccountSort "
                     "where panelid = 5;] failed"),
            2);
}

TEST_F(VirtualAccountTablesTest, AFailedInsertLeavesTheOldListAndNoOpenTransaction) {
  SaveList({"V01", "V02"});
  // The trigger makes the engine refuse exactly one row, V03, which is the third insert of the
  // save.
  ASSERT_EQ(m_db->Execute("create trigger refuse before insert on VirAccount when new.account = 'V03' "
                          "begin select raise(abort, 'refused'); end;"),
            0);
  m_store->SortAccounts();
  // The order in memory is complete even though saving it failed.
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"V01", "V02", "V03", "o'k"}));
  EXPECT_EQ(m_recording->statements.back(), "Rollback Transaction;");
  // The six are the begin, the delete, the inserts of V01, V02 and the refused V03, and the
  // roll-back. The insert of o'k is never tried.
  EXPECT_EQ(m_recording->statements.size(), 6u) << "nothing after the failed insert but the roll-back";
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V01", "1/V02"}));
  EXPECT_EQ(LogCount("<Error> VirtualAccountManager::SaveListOrder failed"), 1);

  // No transaction was left open: the next save reaches the other connection.
  ASSERT_EQ(m_db->Execute("drop trigger refuse"), 0);
  EXPECT_EQ(m_store->SaveListOrder(), 0);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V01", "1/V02", "2/V03", "3/o'k"}));
}

// The caller's transaction outlives a save whose commit failed: nothing is
// rolled back after that commit, so the caller's later statements stay in its
// transaction and its rollback undoes them all.
TEST_F(VirtualAccountTablesTest, AFailedCommitInsideACallersTransactionLeavesThatTransactionOpen) {
  SaveList({"V01"});
  // Opens the caller's level. The begin and commit of the save then work inside it.
  ASSERT_EQ(m_recording->Execute("Begin TransAction;"), 0);
  ASSERT_EQ(m_recording->ExecuteBound("insert into VirAccount values(?,?)", {I(90), T("before")}), 0);
  // Set after the caller's begin, so the commit reported as failed is the save's own. The 5 comes
  // back as the result of SaveListOrder.
  m_recording->failCommit = true;
  m_recording->statements.clear();
  EXPECT_EQ(m_store->SaveListOrder(), 5);
  EXPECT_EQ(m_recording->statements.back(), "Commit Transaction;") << "no rollback after the failed commit";
  EXPECT_EQ(LogCount("<Error> VirtualAccountManager::SaveListOrder failed (5)"), 1);

  EXPECT_EQ(m_recording->ExecuteBound("insert into VirAccount values(?,?)", {I(91), T("after")}), 0);
  EXPECT_EQ(m_recording->Execute("Rollback Transaction;"), 0) << "the caller's level is still open";
  // The caller's roll-back undoes its own two rows as well as the list the save had rewritten,
  // leaving the row from the start.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"0/V01"}));
}

TEST_F(VirtualAccountTablesTest, BatchGroupsRoundTripThroughOneTransaction) {
  // An old row that the save has to remove, because saving replaces the whole table.
  Insert("insert into BatchAccount values(?,?,?)", {T("old"), T("V01"), T("-")});
  AddGroup("分组'二", {"V02", "o'k"});
  AddGroup("g1", {"V03", "V01"});
  m_recording->statements.clear();
  EXPECT_EQ(m_store->SaveBatchGroups(), 0);
  // Groups are written in the order of their names, but members in the order they were added, so
  // V03 stays ahead of V01 within g1.
  EXPECT_EQ(m_recording->statements,
            (std::vector<std::string>{"Begin TransAction;", "delete from BatchAccount;",
                                      "insert into BatchAccount values(?,?,?) [g1] [V03] [-]",
                                      "insert into BatchAccount values(?,?,?) [g1] [V01] [-]",
                                      "insert into BatchAccount values(?,?,?) [分组'二] [V02] [-]",
                                      "insert into BatchAccount values(?,?,?) [分组'二] [o'k] [-]",
                                      "Commit Transaction;"}));
  const auto saved = Groups();
  // The new store has no groups until it loads them, so the comparison below rests on what the
  // table returned.
  m_store = NewStore();
  EXPECT_EQ(m_store->LoadBatchGroups(), 0);
  EXPECT_EQ(Groups(), saved);
}

TEST_F(VirtualAccountTablesTest, LoadingBatchGroupsSkipsUnknownAccountsAndRepeats) {
  const char* rows[][2] = {{"g1", "V09"}, {"g1", "V02"}, {"g1", "V02"}, {"g1", "V01"}, {"g2", "V08"}};
  for (const auto& row : rows) Insert("insert into BatchAccount values(?,?,?)", {T(row[0]), T(row[1]), T("-")});
  EXPECT_EQ(m_store->LoadBatchGroups(), 0);
  // Of g1, V09 is not held and the second V02 is a repeat, which leaves V02 and V01. The only row
  // of g2 names an account that is not held, so that group does not come into being at all.
  EXPECT_EQ(Groups(), (std::map<std::string, std::vector<std::string>>{{"g1", {"V02", "V01"}}}));
  // Without its table the query fails, and loading must report that with a result other than 0.
  ASSERT_EQ(m_db->Execute("drop table BatchAccount"), 0);
  EXPECT_NE(m_store->LoadBatchGroups(), 0);
}

TEST_F(VirtualAccountTablesTest, AFailedBatchInsertLeavesTheOldRows) {
  Insert("insert into BatchAccount values(?,?,?)", {T("old"), T("V01"), T("-")});
  ASSERT_EQ(m_db->Execute("create trigger refuse before insert on BatchAccount when new.account = 'V02' "
                          "begin select raise(abort, 'refused'); end;"),
            0);
  AddGroup("a", {"V01"});
  AddGroup("b", {"V02", "V03"});
  m_recording->statements.clear();
  EXPECT_NE(m_store->SaveBatchGroups(), 0);
  // The begin, the delete, the row of group a, the refused V02 and the roll-back make five. V03 is
  // not tried after the failure.
  EXPECT_EQ(m_recording->statements.size(), 5u);
  EXPECT_EQ(m_recording->statements.back(), "Rollback Transaction;");
  // The roll-back also takes back the delete, so the earlier row is there again.
  EXPECT_EQ(Rows("select groupname,account,broker from BatchAccount", 3), (std::vector<std::string>{"old/V01/-"}));
  EXPECT_EQ(LogCount("<Error> VirtualAccountManager::SaveBatchGroups: member [V02] of group [b] not written"), 1);
  ASSERT_EQ(m_db->Execute("drop trigger refuse"), 0);
  // The failed save left the groups in memory as they were, so the next attempt writes all three
  // rows.
  EXPECT_EQ(m_store->SaveBatchGroups(), 0);
  EXPECT_EQ(Rows("select groupname,account,broker from BatchAccount", 3),
            (std::vector<std::string>{"a/V01/-", "b/V02/-", "b/V03/-"}));
}

TEST_F(VirtualAccountTablesTest, RemarksAndStopProfitSettingsOfHeldAccounts) {
  Insert("insert into VirtualAccountremark values(?,?)", {T("V01"), T("备注'一")});
  // Rows for V09, which the store does not hold, have to be passed over without effect, here and
  // in the stop-profit table.
  Insert("insert into VirtualAccountremark values(?,?)", {T("V09"), T("absent")});
  Insert("insert into AccountStopProfit(accountid,value,IsAuto) values(?,?,?)",
         {T("V02"), KelvoDBParam::MakeDouble(12345.5), I(1)});
  Insert("insert into AccountStopProfit(accountid,value,IsAuto) values(?,?,?)",
         {T("o'k"), KelvoDBParam::MakeDouble(800), I(0)});
  Insert("insert into AccountStopProfit(accountid,value,IsAuto) values(?,?,?)",
         {T("V09"), KelvoDBParam::MakeDouble(1), I(1)});
  // Preset to 1 so that the 0 from the table is seen to overwrite it; with the start value a
  // skipped row could go unnoticed.
  m_store->GetVirtualAccount("o'k")->stopProfitAuto = 1;
  m_store->LoadStopProfit();
  m_store->LoadRemarks();
  EXPECT_STREQ(m_store->GetVirtualAccount("V01")->remark.c_str(), "备注'一");
  EXPECT_EQ(m_store->GetVirtualAccount("V02")->remark.length(), 0u);
  EXPECT_EQ(m_store->GetVirtualAccount("V02")->stopProfitLine, 12345.5);
  EXPECT_EQ(m_store->GetVirtualAccount("V02")->stopProfitAuto, 1);
  EXPECT_EQ(m_store->GetVirtualAccount("o'k")->stopProfitLine, 800);
  EXPECT_EQ(m_store->GetVirtualAccount("o'k")->stopProfitAuto, 0);
  // An account without a row keeps its start value.
  EXPECT_EQ(m_store->GetVirtualAccount("V01")->stopProfitLine, 0);
}

}  // namespace
