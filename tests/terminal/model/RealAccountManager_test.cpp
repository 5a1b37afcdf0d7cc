// The fund-account store: look-ups, resets, batch groups, remarks and the
// display order in a real config.dat, and quotes through the position index.
#include "RealAccountManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ConfigDB.h"
#include "FundAccountTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "PositionPushTestSupport.h"

namespace {

// Returns an unmanaged object. The tests pass it straight to AddRealAccount and never delete it,
// because the store takes it over, even when it refuses it.
RealAccount* NewAccount(InstrumentManager* instruments, const char* accountId, const char* brokerId) {
  auto* account = new RealAccount(instruments);
  account->accountId = accountId;
  account->brokerId = brokerId;
  return account;
}

// Keeps the order and the repeats of the list, so one comparison checks membership, sequence and
// duplicates together.
std::vector<std::string> Ids(const std::vector<RealAccount*>& accounts) {
  std::vector<std::string> ids;
  for (const RealAccount* account : accounts) ids.emplace_back(account->accountId.c_str());
  return ids;
}

class RealAccountManagerTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments.AddInstrument(MakeFutures("m2409", "m", "DCE"));
    m_store = std::make_unique<RealAccountManager>(&m_instruments);
    // Batch groups are handed ids but no store, so their look-ups depend on this application-wide
    // pointer. It has to be set before a test calls AddAccountByIds.
    SetAppRealAccountManager(m_store.get());
    // Added out of order on purpose: a store that merely kept insertion order would give 8002
    // first, while the tests expect 8001, 8002, 8003.
    for (const char* id : {"8002", "8001", "8003"}) m_store->AddRealAccount(NewAccount(&m_instruments, id, "0001"));
  }
  void TearDown() override {
    // The application pointer is withdrawn before the store is destroyed, so it never refers to a
    // freed store.
    SetAppRealAccountManager(nullptr);
    m_store.reset();
    FundAccountTest::TearDown();
  }
  std::unique_ptr<RealAccountManager> m_store;
};

TEST_F(RealAccountManagerTest, AccountsAreFoundByAccountIdAlone) {
  EXPECT_EQ(m_store->GetAccountCount(), 3);
  // The broker passed here differs from the one the account has. The look-up still succeeds and
  // returns the account of broker 0001, so account ids have to be unique across brokers.
  RealAccount* account = m_store->GetRealAccount("8001", "9999");
  ASSERT_NE(account, nullptr);
  EXPECT_TRUE(account->brokerId == "0001");
  EXPECT_EQ(m_store->FindRealAccount("8001"), account);
  EXPECT_EQ(m_store->FindRealAccount("8004"), nullptr);
  EXPECT_EQ(m_store->FindRealAccount(nullptr), nullptr);
  std::vector<std::string> ids;
  for (const auto& entry : m_store->GetAccounts()) ids.push_back(entry.first);
  EXPECT_EQ(ids, (std::vector<std::string>{"8001", "8002", "8003"}));
}

TEST_F(RealAccountManagerTest, ASecondAccountOfAHeldIdIsFreedAndLogged) {
  RealAccount* held = m_store->FindRealAccount("8001");
  // The first account of an id wins. The refused one belongs to the store all the same, so a
  // caller must not touch its pointer after a false return.
  EXPECT_FALSE(m_store->AddRealAccount(NewAccount(&m_instruments, "8001", "0002")));
  EXPECT_EQ(m_store->FindRealAccount("8001"), held);
  EXPECT_EQ(m_store->GetAccountCount(), 3);
  EXPECT_EQ(LogCount("<Warn> RealAccountManager::AddRealAccount [8001] of broker [0002] dropped: the account of "
                     "broker [0001] is held\n"),
            1);
  EXPECT_FALSE(m_store->AddRealAccount(nullptr));
}

// Each kind of state is first given a value other than its reset value, then cleared by its own
// call. That way a reset that does nothing cannot pass.
TEST_F(RealAccountManagerTest, ResetsAfterAReconnection) {
  RealAccount* account = m_store->FindRealAccount("8002");
  AccountGroupField group{};
  group.GroupID = 3;
  account->AddGroupLink(group);
  account->accountStatus = '1';
  account->amountValues.shar = 5;
  account->amountValues.reser2 = 2;
  account->pushSubscribed = 1;
  account->AddPosition(Position("rb2405", '0', 1, 100));
  // Written directly, without a quote, so that the zero expected after ClearAllPositions shows
  // that the account total is reset along with the positions.
  account->positionMarketValue = 5;

  EXPECT_TRUE(m_store->ClearAllGroupLinks());
  EXPECT_FALSE(account->IsInGroup(3));
  EXPECT_TRUE(m_store->ResetAccountStatus());
  EXPECT_EQ(account->accountStatus, '0');
  EXPECT_TRUE(m_store->ResetAccountCounters());
  EXPECT_EQ(account->amountValues.shar, 0);
  EXPECT_EQ(account->amountValues.reser2, 0);
  m_store->ResetSubscribedFlags();
  EXPECT_EQ(account->pushSubscribed, 0);
  m_store->ClearAllPositions();
  EXPECT_EQ(account->GetPositionCount(), 0);
  EXPECT_EQ(account->positionMarketValue, 0);
  EXPECT_TRUE(m_store->DeleteAllAccounts());
  EXPECT_EQ(m_store->GetAccountCount(), 0);

  // With no accounts there is nothing to reset, and that counts as success, so a caller need not
  // test for an empty store first.
  RealAccountManager empty(&m_instruments);
  EXPECT_TRUE(empty.ResetAccountStatus());
  EXPECT_TRUE(empty.ResetAccountCounters());
  EXPECT_TRUE(empty.ClearAllGroupLinks());
}

// Membership in a group is tested by account and broker together, unlike the store's own look-up
// by account id. The list keeps the order of adding, here 8003 before 8001.
TEST_F(RealAccountManagerTest, BatchGroupsCopyAndFindTheirMembers) {
  BatchAccountGroup edited;
  edited.name = "g1";
  edited.AddAccountByIds("8003", "0001");
  edited.AddAccountByIds("9000", "0001");  // not held
  edited.AddAccountByIds("8001", "0001");
  edited.AddAccountByIds("8001", "0001");  // no test for duplicates
  EXPECT_EQ(Ids(edited.members), (std::vector<std::string>{"8003", "8001", "8001"}));
  EXPECT_TRUE(edited.HasAccount("8001", "0001"));
  EXPECT_FALSE(edited.HasAccount("8001", "0002")) << "both ids count here";
  // One call takes out one entry, not every match: 8003, 8001, 8001 becomes 8003, 8001. The
  // removal at broker 0009 below matches nothing and leaves both members.
  edited.RemoveAccount("8001", "0001");
  EXPECT_EQ(Ids(edited.members), (std::vector<std::string>{"8003", "8001"}));
  edited.RemoveAccount("8003", "0009");
  EXPECT_EQ(edited.members.size(), 2u);
  EXPECT_EQ(edited.expanded, 0);
  EXPECT_EQ(edited.shownInBar, 1);

  // The store keeps a copy of its own, so the caller's group may be changed or go out of scope
  // afterwards. Its members are still pointers to the store's accounts.
  m_store->AddBatchGroup(edited);
  BatchAccountGroup other;
  other.name = "g1";
  other.AddAccountByIds("8002", "0001");
  m_store->AddBatchGroup(other);  // the stored g1 stays
  ASSERT_EQ(m_store->GetBatchGroups().size(), 1u);
  const BatchAccountGroup& stored = *m_store->GetBatchGroups().at("g1");
  EXPECT_NE(&stored, &edited);
  EXPECT_EQ(Ids(stored.members), (std::vector<std::string>{"8003", "8001"}));

  BatchAccountGroup copy;
  copy.AddAccountByIds("8002", "0001");
  // CopyTo replaces the name but appends the members. The target held 8002 and receives 8003 and
  // 8001, so it ends with three, while the result counts the two that were copied.
  EXPECT_EQ(stored.CopyTo(copy), 2);
  EXPECT_TRUE(copy.name == "g1");
  EXPECT_EQ(Ids(copy.members), (std::vector<std::string>{"8002", "8003", "8001"}));
  m_store->DeleteAllBatchGroups();
  EXPECT_TRUE(m_store->GetBatchGroups().empty());
}

TEST_F(RealAccountManagerTest, QuotesAreKeptForAccountsThatGainPositionsLater) {
  // The result tells whether an account changed, not whether the quote was accepted. The quote is
  // kept either way, also for an instrument the catalogue does not know, so that a position
  // arriving later can be valued.
  EXPECT_FALSE(m_store->OnMarketData(Quote("m2409", 3000, 7))) << "no account holds m2409";
  ASSERT_NE(m_store->GetLastQuote("m2409"), nullptr);
  EXPECT_EQ(m_store->GetLastQuote("m2409")->LastPrice, 3000);
  EXPECT_FALSE(m_store->OnMarketData(Quote("zz999", 5))) << "unknown instrument";
  EXPECT_NE(m_store->GetLastQuote("zz999"), nullptr);
  EXPECT_FALSE(m_store->OnMarketData(Quote("m2409", 3100, 8)));
  EXPECT_EQ(m_store->GetLastQuote("m2409")->LastPrice, 3100) << "the newer quote replaces the kept one";

  RealAccount* account = m_store->FindRealAccount("8002");
  PositionInfo* position = Position("m2409", '1', 2, 100);
  account->AddPosition(position);
  // The account holds no rb2405 and no rb2405 quote has arrived, so there is nothing to apply.
  // Adding a position does not value it by itself here: ApplyLastQuote has to follow.
  EXPECT_FALSE(m_store->ApplyLastQuote(account, "rb2405")) << "no quote kept";
  EXPECT_TRUE(m_store->ApplyLastQuote(account, "m2409"));
  // Two lots at the kept price 3100, times 10, give 62000. The first quote at 3000 would have
  // given 60000, so this also shows that the newer one is used.
  EXPECT_EQ(position->MarketValue, 2 * 3100 * 10);
  EXPECT_EQ(position->MarketOpenInterest, 8);
  EXPECT_EQ(account->positionMarketValue, 62000);

  EXPECT_TRUE(m_store->OnMarketData(Quote("m2409", 3200)));
  EXPECT_EQ(position->MarketValue, 64000);
  // The values are wiped by hand because ApplyAllQuotes reports a change only when a value
  // differs. Without this the position would already stand at 2 * 3200 * 10 = 64000.
  position->MarketValue = 0;
  account->positionMarketValue = 0;
  EXPECT_TRUE(m_store->ApplyAllQuotes());
  EXPECT_EQ(position->MarketValue, 64000);
  account->RemovePosition(position);
  EXPECT_FALSE(m_store->ApplyAllQuotes());
}

// The indexed quote path against the plain walk over every account, on twin
// stores built and changed alike, with the view watching one account of each.
class QuoteIndexTwinTest : public FundAccountTest {
 protected:
  // AccountId turns 0 to 11 into 8010 to 8021. The suffix has two digits throughout, so text order
  // and number order agree.
  static constexpr int kAccounts = 12;

  void SetUp() override {
    FundAccountTest::SetUp();
    AddCatalogue();
    // The id pool has 24 entries: eight futures, eight options on F0 to F3, four ids around IDX,
    // three late ones and one that is never listed. Positions and quotes are both drawn from it.
    for (int i = 0; i < 8; ++i) m_ids.push_back("F" + std::to_string(i));
    for (int i = 0; i < 4; ++i) {
      for (char side : {'C', 'P'}) m_ids.push_back("F" + std::to_string(i) + "-" + side);
    }
    for (const char* id : {"IDX", "IDX-C", "IDX-P", "NOLINK-C"}) m_ids.push_back(id);
    // Known only from the middle of the script on.
    for (const char* id : {"LATE-F", "LATE-C", "LATE-6"}) m_ids.push_back(id);
    m_ids.push_back("UNKNOWN");
    // Linking follows the complete catalogue, since an option can be tied to its underlying only
    // when that instrument is present.
    m_instruments.LinkOptionUnderlyings();
    m_instruments.FindInstrument("IDX")->SetMarketPrices(3000, 0, 0, 0, 0, 0);
    // The second catalogue repeats the ids F0 and F0-C, but F0 gets 99 where the first catalogue
    // gives it 5. A position of account 8015 valued with the wrong catalogue's instrument would
    // therefore come out different.
    m_other.AddInstrument(MakeFutures("F0", "F", "DCE", 1, 99));
    m_other.AddInstrument(MakeOption("F0-C", "F_o", "DCE", "F0", '1', 100));

    for (RealAccountManager* store : {&m_indexed, &m_walked}) {
      for (int i = 0; i < kAccounts; ++i) {
        // One account of another instrument store is walked in full by the index.
        InstrumentManager* instruments = i == 5 ? &m_other : &m_instruments;
        store->AddRealAccount(NewAccount(instruments, AccountId(i).c_str(), "0001"));
      }
    }
    // Half the positions come before the accounts join a store, half after.
    std::mt19937 random(11);
    // One generator with a fixed seed makes the script repeatable. Each position is drawn once and
    // then added to both stores, and the accounts have to be there already because
    // AddRandomPosition looks them up.
    for (int n = 0; n < 120; ++n) AddRandomPosition(random);
  }
  void TearDown() override {
    // The views are members of the fixture, so the application must not point at one of them once
    // the fixture is gone.
    SetAppAccountDetailView(nullptr);
    FundAccountTest::TearDown();
  }

  static std::string AccountId(int i) { return "80" + std::to_string(10 + i); }

  // The catalogue as a query brings it, fresh objects, not yet linked.
  void AddCatalogue() {
    for (int i = 0; i < 8; ++i) {
      // The last argument runs from 5 for F0 to 12 for F7, so confusing one contract with another
      // changes the computed values.
      m_instruments.AddInstrument(MakeFutures(("F" + std::to_string(i)).c_str(), "F", "DCE", 1, 5 + i));
    }
    for (int i = 0; i < 4; ++i) {
      for (char side : {'C', 'P'}) {
        const std::string id = "F" + std::to_string(i) + "-" + side;
        m_instruments.AddInstrument(MakeOption(id.c_str(), "F_o", "DCE", ("F" + std::to_string(i)).c_str(),
                                               side == 'C' ? '1' : '2', 100));
      }
    }
    m_instruments.AddInstrument(MakeFutures("IDX", "IDX", "SSE", 0.01, 1));
    for (const char* id : {"IDX-C", "IDX-P", "NOLINK-C"}) {
      // NOLINK-C names an underlying that no catalogue here lists, which covers an option that
      // linking cannot resolve.
      InstrumentInfo* option = MakeOption(id, "IDX_o", "CFFEX", std::strcmp(id, "NOLINK-C") == 0 ? "ABSENT" : "IDX",
                                          '1', 3000);
      // The type is set before the instrument joins the catalogue, so linking and the index see it
      // as type 6, the kind valued at its underlying's price.
      option->InstrumentType = '6';
      m_instruments.AddInstrument(option);
    }
  }

  // A held position of both stores gets new lots in place, through the
  // stores' position push; every other time one valued at its underlying's price.
  void ChangeRandomPosition(std::mt19937& random) {
    // Candidates come from the walked store alone. That is enough because both stores hold the
    // same positions under the same keys, which ExpectTwins checks after each step.
    std::vector<const PositionInfo*> held;
    // IDX-C, IDX-P and LATE-6 are only three of the 24 ids, so a plain draw would rarely pick one.
    // Half the calls are restricted to them to exercise changes in place among underlying-priced
    // positions.
    const bool underlyingPriced = random() % 2 == 0;
    for (const auto& account : m_walked.GetAccounts()) {
      for (const auto& position : account.second->GetPositions()) {
        const std::string id = position.second->InstrumentID;
        if (!underlyingPriced || id == "IDX-C" || id == "IDX-P" || id == "LATE-6")
          held.push_back(position.second.get());
      }
    }
    // The restricted draw can find no candidate, and a remainder by zero must not be taken.
    if (held.empty()) return;
    const PositionInfo& p = *held[random() % held.size()];
    const int volume = 1 + static_cast<int>(random() % 9);
    const positionpush::Push push{p.AccountID, p.InstrumentID, random() % 2 == 0 ? '1' : '3', p.Direction, volume, 100};
    for (RealAccountManager* store : {&m_indexed, &m_walked}) {
      // The batch is built again for each store, so whatever the first store does to its batch
      // cannot affect the second.
      positionpush::Batch batch = positionpush::BatchOf({push}, "0001");
      store->OnRtnPositions(batch);
    }
  }

  // The same position into both stores: a random account, instrument and direction.
  void AddRandomPosition(std::mt19937& random) {
    const std::string account = AccountId(static_cast<int>(random() % kAccounts));
    const std::string& id = m_ids[random() % m_ids.size()];
    const char direction = random() % 2 == 0 ? '0' : '1';
    const int volume = 1 + static_cast<int>(random() % 9);
    // The outer remainder keeps the hedge part within the volume. With volume 1, a draw of 2
    // becomes 2 % 2 = 0; with volume 5 it stays 2.
    const int hedge = static_cast<int>(random() % 3) % (volume + 1);
    const double price = 50 + static_cast<double>(random() % 500);
    for (RealAccountManager* store : {&m_indexed, &m_walked}) {
      // Each store needs an object of its own, as an account owns its positions and changes them
      // in place.
      PositionInfo* p = MakePosition(m_instruments, account.c_str(), id.c_str(), direction, volume, 100, 0, hedge);
      p->PositionPrice = price;
      // One above the ordinary price, so that using one price in place of the other shows up in
      // the values.
      p->HedgePositionPrice = price + 1;
      store->FindRealAccount(account.c_str())->AddPosition(p);
    }
  }

  // Sends one quote down both paths. Each path has its own recording view installed first, so the
  // calls to the view can be compared as well as the values.
  void ApplyToBoth(const DepthMarketData& quote) {
    SetAppAccountDetailView(&m_indexedView);
    const bool indexed = m_indexed.OnMarketData(quote);
    SetAppAccountDetailView(&m_walkedView);
    bool walked = false;
    // The call stands to the left of the operator on purpose. With the operands swapped, the first
    // account that changed would stop the remaining ones from being visited.
    for (const auto& entry : m_walked.GetAccounts()) walked = entry.second->OnMarketPrice(quote) || walked;
    char id[32];
    CopyText(id, quote.InstrumentID, sizeof quote.InstrumentID);
    // Only the newest quote of an id is kept, as in the store, and the map yields them in id
    // order. The final replay relies on both.
    m_lastQuotes[id] = quote;
    EXPECT_EQ(indexed, walked) << id;
  }

  // Compares everything a quote may change. The recorded calls are cleared after the comparison,
  // so each round covers only what happened since the previous one.
  void ExpectTwins() {
    EXPECT_EQ(m_indexedView.calls, m_walkedView.calls);
    m_indexedView.calls.clear();
    m_walkedView.calls.clear();
    for (const auto& entry : m_walked.GetAccounts()) {
      const RealAccount& walked = *entry.second;
      const RealAccount& indexed = *m_indexed.FindRealAccount(entry.first.c_str());
      // This has to be fatal: the loop below moves one iterator alongside the other store's
      // positions and would run past the end if the counts differed.
      ASSERT_EQ(indexed.GetPositionCount(), walked.GetPositionCount()) << entry.first;
      EXPECT_EQ(indexed.positionMarketValue, walked.positionMarketValue) << entry.first;
      auto position = indexed.GetPositions().begin();
      for (const auto& expected : walked.GetPositions()) {
        SCOPED_TRACE(entry.first + " " + expected.first);
        ASSERT_EQ(position->first, expected.first);
        const PositionInfo& a = *position->second;
        const PositionInfo& b = *expected.second;
        // The values are compared exactly, with no tolerance, so the indexed path has to arrive at
        // the very same numbers as the walk.
        EXPECT_EQ(a.MarketValue, b.MarketValue);
        EXPECT_EQ(a.MarketOpenInterest, b.MarketOpenInterest);
        EXPECT_EQ(a.UnderlyingValue, b.UnderlyingValue);
        EXPECT_EQ(a.HedgeUnderlyingValue, b.HedgeUnderlyingValue);
        ++position;
      }
    }
  }

  // Declared before the two stores and therefore destroyed after them: account 8015 in each store
  // refers to this catalogue.
  InstrumentManager m_other{nullptr, nullptr, nullptr};
  RealAccountManager m_indexed{&m_instruments};
  RealAccountManager m_walked{&m_instruments};
  RecordingDetailView m_indexedView;
  RecordingDetailView m_walkedView;
  std::vector<std::string> m_ids;
  std::map<std::string, DepthMarketData> m_lastQuotes;
};

TEST_F(QuoteIndexTwinTest, TheIndexedPathChangesWhatTheWalkOverAllAccountsChanges) {
  std::mt19937 random(5);
  // About one quote in ten carries one of these. What matters is that both paths treat such a
  // price alike, including their return value.
  const double unusablePrices[] = {0, 20000000, -3};
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    // The view watches one account, another, or none.
    const int watched = (step / 100) % 3 == 2 ? -1 : 3 + (step / 100);
    m_indexedView.shown = watched < 0 ? nullptr : m_indexed.FindRealAccount(AccountId(watched).c_str());
    m_walkedView.shown = watched < 0 ? nullptr : m_walked.FindRealAccount(AccountId(watched).c_str());

    // Values 5 to 19 are quotes, three steps in four. An event 2 on a step not divisible by 7 also
    // falls through to the quote branch, which makes clearing a whole account rare.
    const int event = static_cast<int>(random() % 20);
    if (event == 0) {
      AddRandomPosition(random);
    } else if (event == 1) {
      // The same position leaves both stores.
      const std::string account = AccountId(static_cast<int>(random() % kAccounts));
      RealAccount* walked = m_walked.FindRealAccount(account.c_str());
      // Guards the remainder below, which needs at least one position.
      if (walked->GetPositionCount() > 0) {
        auto it = walked->GetPositions().begin();
        std::advance(it, static_cast<long>(random() % walked->GetPositions().size()));
        // Copied because removing the position takes away the map entry the iterator refers to,
        // and the key is still needed to find the twin in the other store.
        const std::string key = it->first;
        walked->RemovePosition(it->second.get());
        RealAccount* indexed = m_indexed.FindRealAccount(account.c_str());
        indexed->RemovePosition(indexed->GetPositions().find(key)->second.get());
      }
    } else if (event == 2 && step % 7 == 0) {
      const std::string account = AccountId(static_cast<int>(random() % kAccounts));
      m_walked.FindRealAccount(account.c_str())->ClearPositions();
      m_indexed.FindRealAccount(account.c_str())->ClearPositions();
    } else if (event == 3) {
      // The price changes on the instrument itself and neither store is told. Both have to notice
      // it with the next quote, whatever instrument that quote is for.
      m_instruments.FindInstrument("IDX")->SetMarketPrices(2900 + static_cast<double>(random() % 200), 0, 0, 0, 0, 0);
    } else if (event == 4) {
      ChangeRandomPosition(random);
    } else {
      const std::string& id = m_ids[random() % m_ids.size()];
      double price = 10 + static_cast<double>(random() % 1000);
      if (random() % 10 == 0) price = unusablePrices[random() % 3];
      DepthMarketData quote = Quote(id.c_str(), price, static_cast<double>(random() % 100000));
      ApplyToBoth(quote);
    }
    if (step == 300) {
      // Instruments the positions named come into the store.
      m_instruments.AddInstrument(MakeFutures("LATE-F", "LATE", "DCE", 1, 3));
      m_instruments.AddInstrument(MakeOption("LATE-C", "LATE_o", "DCE", "LATE-F", '1', 10));
      InstrumentInfo* linked = MakeOption("LATE-6", "LATE_o", "CFFEX", "IDX", '1', 10);
      // Makes LATE-6 follow IDX, so the positions priced at an underlying gain a new id in the
      // middle of the script.
      linked->InstrumentType = '6';
      m_instruments.AddInstrument(linked);
      m_instruments.LinkOptionUnderlyings();
    }
    if (step == 450) {
      // A reconnection empties the catalogue and queries it again while the
      // positions stay; the late instruments are not listed any more. Quotes
      // arrive while it is empty and while it is refilled, before the kept
      // objects are handed back.
      m_instruments.Clear();
      // Covers a plain future, an underlying and an option while the catalogue is empty. Index
      // entries that still relied on the old catalogue would make the two paths differ.
      for (const char* id : {"F0", "IDX", "F0-C"}) ApplyToBoth(Quote(id, 77));
      AddCatalogue();
      for (const char* id : {"F1", "IDX", "F1-P", "LATE-F"}) ApplyToBoth(Quote(id, 88));
      m_instruments.LinkOptionUnderlyings();
    }
    ExpectTwins();
    // A fatal assertion in ExpectTwins leaves only that helper, so the loop has to check for
    // itself. Stopping here reports the first step that differs, not hundreds that follow from it.
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }

  // Every kept quote again, in instrument-id order, over every account.
  SetAppAccountDetailView(&m_indexedView);
  const bool indexed = m_indexed.ApplyAllQuotes();
  SetAppAccountDetailView(&m_walkedView);
  bool walked = false;
  // Quote by quote on the outside and account by account within. The quotes were noted by
  // ApplyToBoth from the first step on, so this is the same set that the indexed store has kept.
  for (const auto& quote : m_lastQuotes) {
    for (const auto& entry : m_walked.GetAccounts()) walked = entry.second->OnMarketPrice(quote.second) || walked;
  }
  EXPECT_EQ(indexed, walked);
  ExpectTwins();
}

TEST_F(QuoteIndexTwinTest, AccountsLeavingTheStoreLeaveTheIndex) {
  RealAccount* account = m_indexed.FindRealAccount(AccountId(0).c_str());
  m_indexedView.shown = account;
  m_walkedView.shown = m_walked.FindRealAccount(AccountId(0).c_str());
  // Gives the positions values first, so the clearing that follows works on an index already in
  // use.
  for (const std::string& id : m_ids) ApplyToBoth(Quote(id.c_str(), 123));
  ExpectTwins();
  m_indexed.ClearAllPositions();
  m_walked.ClearAllPositions();
  // A different price from before: a position left in the index by ClearAllPositions would change
  // and show up in the result or the recorded calls.
  for (const std::string& id : m_ids) ApplyToBoth(Quote(id.c_str(), 321));
  ExpectTwins();
  EXPECT_TRUE(m_indexed.DeleteAllAccounts());
  // m_indexedView still names an account that has just been deleted, so no view is installed for
  // the quotes that follow.
  SetAppAccountDetailView(nullptr);
  for (const std::string& id : m_ids) EXPECT_FALSE(m_indexed.OnMarketData(Quote(id.c_str(), 1)));
}

// config.dat with the tables of a version-134 file that the store reads and writes.
// How many positions a quote reaches through the index, and how many of them
// change: a quote costs the positions it can change, not the accounts.
class QuoteWorkTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    AddCatalogue();
    m_instruments.LinkOptionUnderlyings();
    m_instruments.FindInstrument("IDX")->SetMarketPrices(3000, 0, 0, 0, 0, 0);
    for (const char* id : {"8001", "8002", "8003"}) m_store.AddRealAccount(NewAccount(&m_instruments, id, "0001"));
    // F0 has three positions in two accounts, F0-C one, G two and the type-6 option IDX-C two. F9
    // is held by no one and has no option, so a quote for it can reach nothing but the IDX bucket.
    Hold("8001", "F0", '0', 2);
    Hold("8001", "F0", '1', 1);
    Hold("8001", "F0-C", '0', 1);
    Hold("8001", "IDX-C", '0', 3);
    Hold("8001", "G", '0', 1);
    Hold("8002", "F0", '0', 4);
    Hold("8002", "IDX-C", '1', 2);
    Hold("8003", "G", '1', 1);
  }
  // Neither links the options nor sets a price. A test that reloads the catalogue has to call
  // LinkOptionUnderlyings itself.
  void AddCatalogue() {
    for (const char* id : {"F0", "F9", "G"}) m_instruments.AddInstrument(MakeFutures(id, id, "DCE"));
    m_instruments.AddInstrument(MakeOption("F0-C", "F_o", "DCE", "F0", '1', 3000));
    m_instruments.AddInstrument(MakeFutures("IDX", "IDX", "SSE", 0.01, 1));
    InstrumentInfo* option = MakeOption("IDX-C", "IDX_o", "CFFEX", "IDX", '1', 3000);
    option->InstrumentType = '6';
    m_instruments.AddInstrument(option);
  }
  void Hold(const char* account, const char* instrument, char direction, int volume) {
    m_store.FindRealAccount(account)->AddPosition(
        MakePosition(m_instruments, account, instrument, direction, volume, 0));
  }
  // Visited and changed positions of one quote.
  std::pair<uint64_t, uint64_t> WorkOf(const char* id, double price) {
    // A copy, not a reference: the counters keep growing during OnMarketData, and the work of one
    // quote is the difference between the two readings.
    const QuotedPositionIndex::Work before = m_store.GetQuoteWork();
    m_store.OnMarketData(Quote(id, price));
    const QuotedPositionIndex::Work& after = m_store.GetQuoteWork();
    return {after.visited - before.visited, after.revalued - before.revalued};
  }
  using Work = std::pair<uint64_t, uint64_t>;

  RealAccountManager m_store{&m_instruments};
};

TEST_F(QuoteWorkTest, AQuoteVisitsItsHoldersItsOptionsAndTheBucketOfItsUnderlyingOnly) {
  struct Step {
    const char* what;
    // May be empty, in which case the step is just the quote. The loop tests for that before
    // calling it.
    std::function<void()> before;
    const char* quoted;
    double price;
    Work expected;  // visited, changed
  };
  // The steps share one store and build on each other, so they cannot be reordered. The first
  // quote, for G, visits two holders and the two IDX-C positions that have not been valued yet,
  // hence 4. Later quotes visit that bucket only when the underlying is quoted or something about
  // it changed.
  const std::vector<Step> steps = {
      {"the first quote: G's two holders and the new bucket", nullptr, "G", 3000, {4, 4}},
      {"an instrument no one holds and no option follows", nullptr, "F9", 50, {0, 0}},
      {"F0: three holder positions and the option on it", nullptr, "F0", 3100, {4, 4}},
      {"F0 again at the same price: visited, nothing changes", nullptr, "F0", 3100, {4, 0}},
      {"the underlying itself: its type-6 bucket", nullptr, "IDX", 3000, {2, 0}},
      {"the underlying's price moved: the bucket on any quote",
       [this] { m_instruments.FindInstrument("IDX")->SetMarketPrices(3050, 0, 0, 0, 0, 0); },
       "F9", 51, {2, 2}},
      {"and then no more", nullptr, "F9", 52, {0, 0}},
      {"a type-6 position changed in place by a push",
       [this] {
         // The push raises account 8002 from 2 lots of IDX-C to 5. The next quote visits both
         // positions of the bucket, but only this one gets a new value, hence 2 and 1.
         positionpush::Batch batch = positionpush::BatchOf({{"8002", "IDX-C", '1', '1', 5, 0}}, "0001");
         m_store.OnRtnPositions(batch);
       },
       "F9", 53, {2, 1}},
      {"a reloaded catalogue: every option classified again",
       [this] {
         m_instruments.Clear();
         AddCatalogue();
         m_instruments.LinkOptionUnderlyings();
       },
       "F9", 54, {2, 0}},
      {"an emptied catalogue: nothing is known", [this] { m_instruments.Clear(); }, "F0", 3200,
       {0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    EXPECT_EQ(WorkOf(step.quoted, step.price), step.expected);
  }
}

// Runs the store against a real database file over two connections: the store writes through the
// recording one, while the test prepares and inspects the tables through m_db. The statement list
// therefore holds nothing of the test's own SQL.
class RealAccountTablesTest : public ConfigDBFolderTest {
 protected:
  // Records every statement before the engine runs it.
  class RecordingConfigDB : public ConfigDB {
   public:
    using ConfigDB::ConfigDB;
    using ConfigDB::ExecuteBound;
    int Execute(const char* sql) override {
      // Noted before it runs, so a statement that fails is in the list too.
      statements.emplace_back(sql);
      return ConfigDB::Execute(sql);
    }
    int ExecuteBound(const char* sql, const KelvoDBParam* params, int count) override {
      std::string text = sql;
      // Appends the text of each bound value, so this suits statements whose parameters are text,
      // as the batch-group inserts are.
      for (int i = 0; i < count; ++i) text += std::string(" [") + params[i].m_text + "]";
      statements.push_back(text);
      return ConfigDB::ExecuteBound(sql, params, count);
    }
    std::vector<std::string> statements;
  };

  void SetUp() override {
    ConfigDBFolderTest::SetUp();
    SetTerminalLog(m_log.get());
    // AccountSort is deliberately not created here, because its absence is a case of its own.
    // Tests that need it call CreateAccountSort.
    ASSERT_EQ(m_db->Execute("create table BatchRealAccount(groupname varchar(200),account varchar(100),broker "
                            "varchar(50))"),
              0);
    ASSERT_EQ(m_db->Execute("create table RealAccountremark(accountid varchar(100),remark varchar(500),brokerid "
                            "varchar(500))"),
              0);
    m_recording = std::make_unique<RecordingConfigDB>(TestEngine().Create());
    bool created = false;
    ASSERT_EQ(m_recording->Open(At("config.dat").c_str(), created), 0);
    m_store = NewStore();
  }
  void TearDown() override {
    SetAppRealAccountManager(nullptr);
    // The store goes before the connection it was given, and the connection before the folder
    // fixture is torn down.
    m_store.reset();
    m_recording.reset();
    SetTerminalLog(nullptr);
    ConfigDBFolderTest::TearDown();
  }

  // The application's store over config.dat, with accounts 8001, 8002, 8003 and "o'k".
  std::unique_ptr<RealAccountManager> NewStore() {
    auto store = std::make_unique<RealAccountManager>(&m_instruments, m_recording.get());
    // The ids are added out of order, so a sorted result is due to the store. The quote character
    // in "o'k" would break any statement that pasted the id into its text.
    for (const char* id : {"8003", "8001", "8002", "o'k"}) store->AddRealAccount(NewAccount(&m_instruments, id, "0001"));
    // Installed before the result is handed over. When a test assigns it to m_store, the old store
    // is freed only after the application already points to the new one.
    SetAppRealAccountManager(store.get());
    return store;
  }
  void CreateAccountSort() {
    ASSERT_EQ(m_db->Execute("create table AccountSort(panelid integer,accountid varchar(100),number integer)"), 0);
  }
  void Insert(const char* sql, std::initializer_list<KelvoDBParam> params) {
    ASSERT_EQ(m_db->ExecuteBound(sql, params), 0) << sql;
  }
  static KelvoDBParam T(const char* text) { return KelvoDBParam::MakeText(text); }
  // Reads through the test's own connection, so it sees what has reached the database and not what
  // the store holds in memory. The record set has to be released by the caller.
  std::vector<std::string> BatchRows() const {
    std::vector<std::string> rows;
    KelvoRecordSet* set = nullptr;
    EXPECT_EQ(m_db->Query("select groupname,account,broker from BatchRealAccount", &set), 0);
    if (set == nullptr) return rows;
    for (; !set->IsEOF(); set->Next()) {
      rows.push_back(std::string(set->GetText(0)) + "/" + set->GetText(1) + "/" + set->GetText(2));
    }
    set->Release();
    return rows;
  }
  std::map<std::string, std::vector<std::string>> Groups(const RealAccountManager& store) const {
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto& entry : store.GetBatchGroups()) groups[entry.first] = Ids(entry.second->members);
    return groups;
  }
  void AddGroup(const char* name, std::initializer_list<const char*> members) {
    BatchAccountGroup group;
    group.name = name;
    // The ids are looked up in the application's store, so the members are accounts of the store
    // that NewStore installed last.
    for (const char* id : members) group.AddAccountByIds(id, "0001");
    m_store->AddBatchGroup(group);
  }

  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  std::unique_ptr<RecordingConfigDB> m_recording;
  std::unique_ptr<RealAccountManager> m_store;
};

TEST_F(RealAccountTablesTest, PinnedAccountsComeFirstInTheOrderOfTheirRows) {
  // Only the rows of panel 6 whose account is held take effect. 8002 belongs to panel 5 and 9000
  // is not held, which leaves 8003 and 8001 as pinned. The others follow in id order, digits
  // before letters, so 8002 comes before "o'k".
  CreateAccountSort();
  Insert("insert into AccountSort values(?,?,?)", {KelvoDBParam::MakeInt(6), T("8003"), KelvoDBParam::MakeInt(0)});
  Insert("insert into AccountSort values(?,?,?)", {KelvoDBParam::MakeInt(5), T("8002"), KelvoDBParam::MakeInt(1)});
  Insert("insert into AccountSort values(?,?,?)", {KelvoDBParam::MakeInt(6), T("9000"), KelvoDBParam::MakeInt(2)});
  Insert("insert into AccountSort values(?,?,?)", {KelvoDBParam::MakeInt(6), T("8001"), KelvoDBParam::MakeInt(3)});
  m_store->SortAccounts();
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"8003", "8001", "8002", "o'k"}));
  for (const auto& entry : m_store->GetAccounts()) {
    EXPECT_EQ(entry.second->pinned, entry.first == "8003" || entry.first == "8001" ? 1 : 0) << entry.first;
  }
}

TEST_F(RealAccountTablesTest, WithoutTheSortTableAccountsAreListedInIdOrder) {
  m_store->SortAccounts();
  EXPECT_EQ(Ids(m_store->GetDisplayOrder()), (std::vector<std::string>{"8001", "8002", "8003", "o'k"}));
  for (const auto& entry : m_store->GetAccounts()) EXPECT_EQ(entry.second->pinned, 0) << entry.first;

  // A store without a database sorts just as well: it falls back to id order, the same as when the
  // table is absent.
  RealAccountManager noDatabase(&m_instruments);
  noDatabase.AddRealAccount(NewAccount(&m_instruments, "8009", "0001"));
  noDatabase.AddRealAccount(NewAccount(&m_instruments, "8008", "0001"));
  noDatabase.SortAccounts();
  EXPECT_EQ(Ids(noDatabase.GetDisplayOrder()), (std::vector<std::string>{"8008", "8009"}));
}

TEST_F(RealAccountTablesTest, RemarksAreReadByAccountId) {
  Insert("insert into RealAccountremark values(?,?,?)", {T("8001"), T("备注'一"), T("0001")});
  Insert("insert into RealAccountremark values(?,?,?)", {T("9000"), T("absent"), T("0001")});
  // The broker in the row does not match the account's, yet the remark is applied, since only the
  // account id counts.
  Insert("insert into RealAccountremark values(?,?,?)", {T("8002"), T("other broker"), T("9999")});
  m_store->LoadRemarks();
  EXPECT_TRUE(m_store->FindRealAccount("8001")->remark == "备注'一");
  EXPECT_TRUE(m_store->FindRealAccount("8002")->remark == "other broker");
  EXPECT_EQ(m_store->FindRealAccount("8003")->remark.length(), 0u);

  ASSERT_EQ(m_db->Execute("drop table RealAccountremark"), 0);
  // A remark set in memory survives a load that cannot read the table, so a failed read does not
  // wipe what is shown.
  m_store->FindRealAccount("8001")->remark = "kept";
  m_store->LoadRemarks();
  EXPECT_TRUE(m_store->FindRealAccount("8001")->remark == "kept");
}

TEST_F(RealAccountTablesTest, LoadingBatchGroupsSkipsRepeatsAndAbsentAccounts) {
  const char* rows[][3] = {{"g1", "8001", "0001"}, {"g1", "8001", "0001"}, {"g1", "8002", "0001"},
                           {"g2", "9000", "0001"}, {"g2", "8003", "0001"}, {"g3", "9001", "0001"}};
  for (const auto& row : rows) Insert("insert into BatchRealAccount values(?,?,?)", {T(row[0]), T(row[1]), T(row[2])});
  m_store->LoadBatchGroups();
  // g1 loses its repeated row and g2 its absent account. g3 has no held member at all, and such a
  // group is not created, not even empty.
  const std::map<std::string, std::vector<std::string>> expected{{"g1", {"8001", "8002"}}, {"g2", {"8003"}}};
  EXPECT_EQ(Groups(*m_store), expected);
  m_store->LoadBatchGroups();
  EXPECT_EQ(Groups(*m_store), expected) << "a second load adds no member twice";
}

TEST_F(RealAccountTablesTest, BatchGroupsRoundTripThroughOneTransaction) {
  // Saving replaces the whole table, so this row, which matches no group in memory, has to be gone
  // afterwards.
  Insert("insert into BatchRealAccount values(?,?,?)", {T("old"), T("8001"), T("0001")});
  AddGroup("分组'二", {"8002", "o'k"});
  AddGroup("g1", {"8003", "8001"});
  // Drops what was recorded earlier, so the comparison below covers exactly the statements of one
  // save.
  m_recording->statements.clear();
  EXPECT_EQ(m_store->SaveBatchGroups(), 0);
  // Groups in name order (GBK bytes sort after ASCII), members in their order.
  EXPECT_EQ(m_recording->statements,
            (std::vector<std::string>{"Begin TransAction;", "delete from BatchRealAccount;",
                                      "insert into BatchRealAccount values(?,?,?); [g1] [8003] [0001]",
                                      "insert into BatchRealAccount values(?,?,?); [g1] [8001] [0001]",
                                      "insert into BatchRealAccount values(?,?,?); [分组'二] [8002] [0001]",
                                      "insert into BatchRealAccount values(?,?,?); [分组'二] [o'k] [0001]",
                                      "Commit Transaction;"}));
  EXPECT_EQ(BatchRows(), (std::vector<std::string>{"g1/8003/0001", "g1/8001/0001", "分组'二/8002/0001",
                                                    "分组'二/o'k/0001"}));
  const auto saved = Groups(*m_store);

  // The new store starts without groups, so whatever it shows after loading comes from the table.
  // The expected groups were copied out before the old store was freed.
  m_store = NewStore();
  m_store->LoadBatchGroups();
  EXPECT_EQ(Groups(*m_store), saved);
}

TEST_F(RealAccountTablesTest, AFailedInsertLeavesTheOldRows) {
  Insert("insert into BatchRealAccount values(?,?,?)", {T("old"), T("8001"), T("0001")});
  Insert("insert into BatchRealAccount values(?,?,?)", {T("old"), T("8003"), T("0001")});
  // Makes one chosen insert fail inside the engine, after the delete and another insert have
  // already succeeded in the same transaction.
  ASSERT_EQ(m_db->Execute("create trigger refuse before insert on BatchRealAccount when new.account = '8002' "
                          "begin select raise(abort, 'refused'); end;"),
            0);
  AddGroup("a", {"8001"});
  AddGroup("b", {"8002", "8003"});
  m_recording->statements.clear();
  EXPECT_NE(m_store->SaveBatchGroups(), 0);
  EXPECT_EQ(m_recording->statements.back(), "Rollback Transaction;");
  // The five are begin, delete, the insert of 8001, the refused insert of 8002 and the roll-back.
  // 8003 is never tried, and undoing the delete brings the old rows back.
  EXPECT_EQ(m_recording->statements.size(), 5u) << "nothing after the failed insert but the roll-back";
  EXPECT_EQ(BatchRows(), (std::vector<std::string>{"old/8001/0001", "old/8003/0001"}));
  EXPECT_EQ(LogCount("<Error> RealAccountManager::SaveBatchGroups: member [8002] of group [b] not written"), 1);

  // The database is usable afterwards.
  ASSERT_EQ(m_db->Execute("drop trigger refuse"), 0);
  // Succeeds only if the roll-back really closed the transaction. It also shows that the failed
  // save left both groups intact in memory.
  EXPECT_EQ(m_store->SaveBatchGroups(), 0);
  EXPECT_EQ(BatchRows(), (std::vector<std::string>{"a/8001/0001", "b/8002/0001", "b/8003/0001"}));
}

TEST_F(RealAccountTablesTest, WithoutTheBatchTableNothingIsLoadedAndSavingFails) {
  ASSERT_EQ(m_db->Execute("drop table BatchRealAccount"), 0);
  m_store->LoadBatchGroups();
  EXPECT_TRUE(m_store->GetBatchGroups().empty());
  AddGroup("a", {"8001"});
  EXPECT_NE(m_store->SaveBatchGroups(), 0);
  // The transaction has begun before the missing table is noticed, so this path too has to end it.
  EXPECT_EQ(m_recording->statements.back(), "Rollback Transaction;");
  RealAccountManager noDatabase(&m_instruments);
  // Without a database, saving reports failure, so a caller cannot take the groups for stored.
  EXPECT_NE(noDatabase.SaveBatchGroups(), 0);
}

}  // namespace

namespace {

// The holders of an instrument as the fund-account view's quotes visit them:
// the indexed accounts by their two positions, an account of another
// instrument store by its own look-up.
TEST_F(QuoteWorkTest, TheHoldersOfAnInstrumentIncludeTheAccountsWalkedInFull) {
  // A catalogue separate from the fixture's, so account 8009 is not indexed by position and has to
  // be found by the full walk.
  InstrumentManager other{nullptr, nullptr, nullptr};
  other.AddInstrument(MakeFutures("F0", "F0", "DCE"));
  m_store.AddRealAccount(NewAccount(&other, "8009", "0001"));
  m_store.FindRealAccount("8009")->AddPosition(MakePosition(other, "8009", "F0", '1', 5, 0));
  std::vector<std::string> seen;
  // The callback runs once for an account, with null for a direction it does not hold. 8001 holds
  // F0 both ways and gives 8001LS, while 8009 is only short and gives 8009S.
  m_store.ForEachHolder("F0", [&](RealAccount& account, PositionInfo* longPosition, PositionInfo* shortPosition) {
    seen.push_back(std::string(account.accountId.c_str()) + (longPosition != nullptr ? "L" : "") +
                   (shortPosition != nullptr ? "S" : ""));
  });
  // Sorted because the order in which holders are visited is not part of what is tested.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"8001LS", "8002L", "8009S"}));
  seen.clear();
  m_store.ForEachHolder("F9", [&](RealAccount& account, PositionInfo*, PositionInfo*) {
    seen.push_back(account.accountId.c_str());
  });
  EXPECT_TRUE(seen.empty());
  // The catalogue above is local and is destroyed when this body ends, earlier than m_store. The
  // account that refers to it has to go first.
  m_store.DeleteAllAccounts();
}

}  // namespace
