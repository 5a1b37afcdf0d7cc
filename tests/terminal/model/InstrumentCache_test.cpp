// The instrument cache in the instrument table of a real config.dat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "ModelTestSupport.h"
#include "PublicData.h"

namespace {

// Runs instrument stores against a real database table and follows the catalogue through saving,
// loading and re-querying. The stores of a test share one database, one log and one trading day;
// that day is written into a date row on saving and decides on loading whether the cache is stale.
// A test usually fills one store, saves it, and then reads the raw rows or loads a second store,
// which plays the next program start. The later tests keep instrument pointers across a Clear and
// expect the same objects back once the ids have arrived again and been linked.
const char* const kColumns134[] = {"InstrumentName", "ProductName",       "PriceTick",       "volumemul",
                                   "ExchangeID",     "ProductClass",      "ExpireDate",      "StrickPrice",
                                   "InstrumentType", "OPDirect",          "UnderlyinginstrID", "InstrumnetNames",
                                   "IsTrading",      "StartDeliveryDate", "EndDeliveryDate"};

class InstrumentCacheTest : public ConfigDBFolderTest {
 protected:
  // The base class opens the database, so it must run first. The table starts with a date row of
  // 20110909, far behind the trading day set here, so nothing loads until a test saves or changes
  // that row.
  void SetUp() override {
    ConfigDBFolderTest::SetUp();
    ASSERT_EQ(m_db->Execute(InstrumentTable134()), 0);
    m_publicData.TradingDay = 20240612;
  }

  // Each call gives an empty store on the same table, so whatever a second store knows about the
  // catalogue can only have come through the database.
  std::unique_ptr<InstrumentManager> NewStore() {
    return std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), &m_publicData);
  }
  // A catalogue as the server sends it: a futures and both sides of one strike.
  static void AddServerCatalogue(InstrumentManager& store) {
    // The futures goes in first and both options name it as their underlying. The saved order is
    // checked later through GetAt(0).
    store.AddInstrument(MakeFutures("m2409", "m", "DCE"));
    InstrumentInfo* call = MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000);
    // The apostrophe would end an SQL text literal if the name were pasted into a statement
    // unescaped, so this row shows that saving copes with it.
    CopyText(call->InstrumentName, "豆粕'购3000");
    store.AddInstrument(call);
    store.AddInstrument(MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000));
  }
  // The store as the first start's query chain leaves it: queried, saved, linked.
  std::unique_ptr<InstrumentManager> StoreAfterTheFirstStart() {
    auto store = NewStore();
    AddServerCatalogue(*store);
    // Saved before linking, the same order the re-query test uses.
    EXPECT_TRUE(store->SaveInstrumentCache());
    store->LinkOptionUnderlyings();
    return store;
  }
  // Every row of the table in its stored columns, as texts, by id.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    KelvoRecordSet* set = nullptr;
    // Sorting makes two snapshots comparable whatever order the rows were written in. The date row
    // is included, so three saved instruments give four rows.
    EXPECT_EQ(m_db->Query("select * from instrument order by InstrumentName", &set), 0);
    if (set == nullptr) return rows;
    for (; !set->IsEOF(); set->Next()) {
      std::vector<std::string> row;
      // The fifteen columns are read by position, which is why the layout test pins their order.
      for (int i = 0; i < 15; ++i) row.push_back(set->GetText(i));
      rows.push_back(row);
    }
    set->Release();
    return rows;
  }
  // For the date row the id is the day itself. An unknown id gives an empty row, which fails a
  // comparison with fifteen texts instead of reading out of range.
  std::vector<std::string> Row(const std::string& id) const {
    for (const auto& row : Rows()) {
      if (row[0] == id) return row;
    }
    return {};
  }
  // The day is kept in InstrumentName of the row whose ProductName is 'time'. That row must
  // already exist: an update that matches nothing still succeeds, and the day would not be set.
  void SetMarker(const char* day) {
    ASSERT_EQ(m_db->ExecuteBound("update instrument set InstrumentName=? where ProductName='time'",
                                 {KelvoDBParam::MakeText(day)}),
              0);
  }

  PublicData m_publicData;
};

TEST_F(InstrumentCacheTest, TheTestTableHasTheVersion134Layout) {
  std::vector<std::string> names;
  KelvoRecordSet* set = nullptr;
  ASSERT_EQ(m_db->Query("pragma table_info(instrument)", &set), 0);
  // Column 1 of table_info is the column's name; column 0 is its position.
  for (; !set->IsEOF(); set->Next()) names.push_back(set->GetText(1));
  set->Release();
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kColumns134), std::end(kColumns134)));
}

TEST_F(InstrumentCacheTest, SavedRowsFillTheColumnsInTheirOrder) {
  auto store = NewStore();
  AddServerCatalogue(*store);
  InstrumentInfo* call = store->FindInstrument("m2409-C-3000");
  // Strike and tick are stored differently: 3012.345 comes back digit for digit, while 0.1234567
  // is rounded to 0.123457.
  call->StrikePrice = 3012.345;
  call->PriceTick = 0.1234567;
  call->StartDeliveryDate = 20240815;
  call->EndDeliveryDate = 20240820;
  call->IsTrading = 0;
  ASSERT_TRUE(store->SaveInstrumentCache());

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // The date row: the trading day, 'time', and empty texts or zeros.
  EXPECT_EQ(Row("20240612"), (std::vector<std::string>{"20240612", "time", "0.0", "0", "", "", "0", "0.0", "0", "0",
                                                       "", "", "0", "0", "0"}));
  // The strike unrounded, the tick at six decimals, the display name with its quote.
  EXPECT_EQ(Row("m2409-C-3000"),
            (std::vector<std::string>{"m2409-C-3000", "m_o", "0.123457", "10", "DCE", "2", "20240913", "3012.345", "2",
                                      "1", "m2409", "豆粕'购3000", "0", "20240815", "20240820"}));
  // A futures row has a zero strike and an empty underlying; here its display name equals its id
  // and both delivery dates equal the expiry.
  EXPECT_EQ(Row("m2409"), (std::vector<std::string>{"m2409", "m", "1.0", "10", "DCE", "1", "20240913", "0.0", "1", "5",
                                                    "", "m2409", "1", "20240913", "20240913"}));
}

TEST_F(InstrumentCacheTest, WhatIsSavedLoadsBackInANewStore) {
  {
    // The writing store is gone before the reading one is made, so the two share no instrument
    // objects.
    auto store = NewStore();
    AddServerCatalogue(*store);
    InstrumentInfo* put = store->FindInstrument("m2409-P-3000");
    put->StrikePrice = 2987.125;
    put->PriceTick = 0.05;
    put->CompleteLoadedFields();
    ASSERT_TRUE(store->SaveInstrumentCache());
  }
  auto store = NewStore();
  ASSERT_TRUE(store->LoadInstrumentCache());
  // Three, not four: the date row is not taken for an instrument.
  ASSERT_EQ(store->GetCount(), 3);
  EXPECT_STREQ(store->GetAt(0)->InstrumentID, "m2409");  // in the order saved
  const InstrumentInfo* put = store->FindInstrument("m2409-P-3000");
  ASSERT_NE(put, nullptr);
  EXPECT_STREQ(put->ProductID, "m_o");
  EXPECT_STREQ(put->ExchangeID, "DCE");
  EXPECT_EQ(put->PriceTick, 0.05);
  // The format has no column of its own; it follows from the tick on loading. A tick of 0.05 gives
  // two decimals, 0.2 gives one and 10 gives none.
  EXPECT_STREQ(put->PriceFormat, "%.2f");
  EXPECT_EQ(put->VolumeMultiple, 10);
  EXPECT_EQ(put->ExpireDate, 20240913);
  // 2987.125 is exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(put->StrikePrice, 2987.125);
  EXPECT_EQ(put->InstrumentType, '2');
  EXPECT_EQ(put->OPDirect, '2');
  EXPECT_TRUE(put->IsPut());
  EXPECT_STREQ(put->UnderlyingInstrID, "m2409");
  EXPECT_EQ(put->IsTrading, 1);
  EXPECT_EQ(put->ProductClass, 0);  // not read back
  EXPECT_STREQ(store->FindInstrument("m2409-C-3000")->InstrumentName, "豆粕'购3000");
  EXPECT_STREQ(store->GetExchangeOfProduct("m_o"), "DCE");
  // The result counts the futures too: three instruments, of which two are options. The table
  // holds the underlying only as an id; the pointer is compared after linking.
  EXPECT_EQ(store->LinkOptionUnderlyings(), 3);
  EXPECT_EQ(put->Underlying, store->FindInstrument("m2409"));
}

TEST_F(InstrumentCacheTest, RowsOfOlderFilesGetTheirDefaults) {
  // Delivery dates of 0 and a row written before the later columns existed (NULLs).
  ASSERT_EQ(m_db->Execute("update instrument set InstrumentName='20240612' where ProductName='time';"
                          "insert into instrument(InstrumentName,ProductName,PriceTick,volumemul,ExchangeID,"
                          "ExpireDate,InstrumentType,OPDirect,StartDeliveryDate,EndDeliveryDate) "
                          "values('cu2409','cu',10,5,'SHFE',20240918,'1','5',0,0);"
                          "insert into instrument(InstrumentName,ProductName,PriceTick) values('old','x',0.2)"),
            0);
  // The date row was moved to the trading day above, otherwise the load would stop at the stale
  // date before reaching the two rows.
  auto store = NewStore();
  ASSERT_TRUE(store->LoadInstrumentCache());
  const InstrumentInfo* cu = store->FindInstrument("cu2409");
  ASSERT_NE(cu, nullptr);
  // A stored delivery date of 0 is replaced by the expiry, 20240918 here. The row with NULLs has
  // no expiry either, and its numbers load as 0.
  EXPECT_EQ(cu->StartDeliveryDate, 20240918);
  EXPECT_EQ(cu->EndDeliveryDate, 20240918);
  EXPECT_STREQ(cu->PriceFormat, "%.0f");
  const InstrumentInfo* old = store->FindInstrument("old");
  ASSERT_NE(old, nullptr);
  EXPECT_STREQ(old->InstrumentName, " ");  // the column's default
  EXPECT_EQ(old->InstrumentType, 0);
  EXPECT_EQ(old->ExpireDate, 0);
  EXPECT_EQ(old->IsTrading, 0);
  EXPECT_STREQ(old->PriceFormat, "%.1f");
}

// A cache is current when its day is the trading day or later: 20240611 is stale against 20240612,
// while 20240613 loads. A missing or unreadable day counts as stale, and a good day without
// instruments also fails, so the caller knows it has no catalogue.
TEST_F(InstrumentCacheTest, StaleAndCurrentCaches) {
  struct Case {
    const char* what;
    const char* marker;  // null: no date row
    bool withRows;
    bool loads;
  } cases[] = {
      {"the day before", "20240611", true, false},
      {"the trading day", "20240612", true, true},
      {"a later day", "20240613", true, true},
      {"no date row", nullptr, true, false},
      {"a date row alone", "20240612", false, false},
      {"an unreadable date", "yesterday", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_db->Execute("delete from instrument"), 0);
    if (c.withRows) {
      auto writer = NewStore();
      AddServerCatalogue(*writer);
      ASSERT_TRUE(writer->SaveInstrumentCache());
    } else {
      // A date row with a dummy id, since SetMarker can only rewrite an existing row.
      ASSERT_EQ(m_db->Execute("insert into instrument(InstrumentName,ProductName) values('x','time')"), 0);
    }
    if (c.marker != nullptr) {
      SetMarker(c.marker);
    } else {
      ASSERT_EQ(m_db->Execute("delete from instrument where ProductName='time'"), 0);
    }
    auto store = NewStore();
    EXPECT_EQ(store->LoadInstrumentCache(), c.loads);
    // A refused load leaves the store empty, not partly filled.
    EXPECT_EQ(store->GetCount(), c.loads ? 3 : 0);
  }
}

TEST_F(InstrumentCacheTest, AFreshFileFromTheUpgraderIsStale) {
  auto store = NewStore();
  EXPECT_FALSE(store->LoadInstrumentCache());  // its date row says 20110909
  EXPECT_EQ(store->GetCount(), 0);
}

TEST_F(InstrumentCacheTest, AFileWithoutTheTableIsStaleAndLogged) {
  ASSERT_EQ(m_db->Execute("drop table instrument"), 0);
  auto store = NewStore();
  EXPECT_FALSE(store->LoadInstrumentCache());
  EXPECT_EQ(LogCount("<Error> SQL QryFaild! SQL:[select instrumentname, productname from instrument where "
                     "productname='time']\n"),
            1);
  AddServerCatalogue(*store);
  // Saving fails at its first statement, the delete, and reports it by result and log.
  EXPECT_FALSE(store->SaveInstrumentCache());
  EXPECT_EQ(LogCount("<Error> Execute Sql fail. [delete from instrument]\n"), 1);
  EXPECT_EQ(store->GetCount(), 3);  // saving never changes the store
}

TEST_F(InstrumentCacheTest, ADuplicateIdIsWrittenOnceTheFirstInOrder) {
  auto store = NewStore();
  InstrumentInfo* first = MakeFutures("m2409", "m", "DCE");
  CopyText(first->InstrumentName, "first");
  InstrumentInfo* second = MakeFutures("m2409", "m", "DCE");
  CopyText(second->InstrumentName, "second");
  store->AddInstrument(first);
  // Placed between the two m2409 entries, so comparing neighbours alone would not find the
  // duplicate. The store keeps all three; the table gets two instruments and the date row.
  store->AddInstrument(MakeFutures("cu2409", "cu", "SHFE"));
  store->AddInstrument(second);
  EXPECT_EQ(store->GetCount(), 3);
  ASSERT_TRUE(store->SaveInstrumentCache());
  EXPECT_EQ(Column("select InstrumnetNames from instrument where InstrumentName='m2409'"),
            std::vector<std::string>{"first"});
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(InstrumentCacheTest, AFailureMidwayLeavesThePreviousCacheWhole) {
  {
    auto store = NewStore();
    AddServerCatalogue(*store);
    ASSERT_TRUE(store->SaveInstrumentCache());
  }
  const auto before = Rows();
  ASSERT_EQ(before.size(), 4u);

  // Each case breaks the save at another step by a trigger. In SQLite raise(abort) undoes the
  // failing statement and leaves the transaction open, while raise(rollback) ends the transaction
  // at once, so the save must cope with finding none to roll back.
  struct Case {
    const char* what;
    const char* trigger;
    const char* logged;
  } cases[] = {
      {"a row the engine refuses",
       "create trigger refuse before insert on instrument when new.InstrumentName='zn2409' "
       "begin select raise(abort,'refused'); end",
       "<Error> instrument cache not saved: [zn2409] could not be written\n"},
      {"a row that ends the transaction",
       "create trigger refuse before insert on instrument when new.InstrumentName='zn2409' "
       "begin select raise(rollback,'disk gone'); end",
       "<Error> instrument cache not saved: [zn2409] could not be written\n"},
      {"the date row", "create trigger refuse before insert on instrument when new.ProductName='time' "
       "begin select raise(abort,'refused'); end",
       "<Error> Execute Sql fail. [insert into instrument("},
      {"the delete", "create trigger refuse before delete on instrument begin select raise(abort,'refused'); end",
       "<Error> Execute Sql fail. [delete from instrument]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_db->Execute(c.trigger), 0);
    // A new day makes a leaked date row differ from the snapshot.
    m_publicData.TradingDay = 20240613;
    auto store = NewStore();
    store->AddInstrument(MakeFutures("a2409", "a", "DCE"));
    // The refused row is in the middle: a2409 is already written when it fails, so the delete and
    // that insert both have to be undone.
    store->AddInstrument(MakeFutures("zn2409", "zn", "SHFE"));
    store->AddInstrument(MakeFutures("b2409", "b", "DCE"));
    // The first two cases log the same text and the log runs on through the loop, so the increase
    // is checked, not the total.
    const int loggedBefore = LogCount(c.logged);
    EXPECT_FALSE(store->SaveInstrumentCache());
    EXPECT_EQ(LogCount(c.logged), loggedBefore + 1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(store->GetCount(), 3);
    // The next case creates a trigger of the same name.
    ASSERT_EQ(m_db->Execute("drop trigger refuse"), 0);
    // The connection is usable again, and yesterday's cache is still yesterday's.
    m_publicData.TradingDay = 20240612;
    auto reader = NewStore();
    EXPECT_TRUE(reader->LoadInstrumentCache());
    EXPECT_EQ(reader->GetCount(), 3);
  }
}

// SQLite does not nest Begin, and a full rollback would also take the row in the other table. The
// save therefore has to undo its own work and leave the outer transaction open, which the
// successful commit below confirms. The old date row is back as well, so the delete was undone.
TEST_F(InstrumentCacheTest, ASaveInsideAnOuterTransactionUndoesOnlyItself) {
  ASSERT_EQ(m_db->Execute("create table other(v integer)"), 0);
  ASSERT_EQ(m_db->Execute("Begin Transaction;"), 0);
  ASSERT_EQ(m_db->Execute("insert into other values(1)"), 0);
  ASSERT_EQ(m_db->Execute("create trigger refuse before insert on instrument when new.InstrumentName='m2409' "
                          "begin select raise(abort,'refused'); end"),
            0);
  auto store = NewStore();
  AddServerCatalogue(*store);
  EXPECT_FALSE(store->SaveInstrumentCache());
  ASSERT_EQ(m_db->Execute("Commit Transaction;"), 0);
  EXPECT_EQ(Column("select v from other"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("select InstrumentName from instrument"), std::vector<std::string>{"20110909"});
}

// What a position or the risk engine holds across a reconnection: pointers into
// the store taken before it was cleared.
struct HeldInstruments {
  InstrumentInfo* futures;
  InstrumentInfo* call;
  InstrumentInfo* put;
};

// The store must already hold all three ids, since the pointers are used at once. The last price
// of 3010 and the delta of 0.42 serve as marks of running state that fresh objects would not
// carry.
HeldInstruments Hold(InstrumentManager& store) {
  HeldInstruments held{store.FindInstrument("m2409"), store.FindInstrument("m2409-C-3000"),
                       store.FindInstrument("m2409-P-3000")};
  held.futures->SetMarketPrices(3010, 3000, 2990, 3005, 3200, 2800);
  held.call->SetDelta(0.42);
  return held;
}

TEST_F(InstrumentCacheTest, AServerRequeryMergesIntoTheObjectsAlreadyHeld) {
  auto store = StoreAfterTheFirstStart();
  const HeldInstruments held = Hold(*store);

  // The connection drops; after the next login the chain clears and queries again.
  ASSERT_TRUE(store->Clear());
  // Clear empties the lookup but keeps the objects alive, because positions may still point at
  // them.
  EXPECT_EQ(store->FindInstrument("m2409"), nullptr);
  EXPECT_EQ(held.futures->GetLastPrice(), 3010);  // still a whole object
  // The server now sends the futures again, the call with a new name and
  // multiple, and a new instrument; the put is gone.
  InstrumentInfo* futures = MakeFutures("m2409", "m", "DCE");
  // Differs from the held call in name, multiple (20 instead of 10) and underlying (m2501 instead
  // of m2409): the three fields the warning must list.
  InstrumentInfo* call = MakeOption("m2409-C-3000", "m_o", "DCE", "m2501", '1', 3000);
  CopyText(call->InstrumentName, "renamed");
  call->VolumeMultiple = 20;
  InstrumentInfo* added = MakeFutures("m2501", "m", "DCE");
  store->AddInstrument(futures);
  store->AddInstrument(call);
  store->AddInstrument(added);
  // Saving comes before linking, and the cache must receive the server's new values even though
  // the running store goes on with the old ones.
  ASSERT_TRUE(store->SaveInstrumentCache());
  EXPECT_EQ(store->LinkOptionUnderlyings(), 3);

  // A known id leads back to the object held since the first start. The test does not use the
  // newly made futures and call again; m2501 has no earlier object, so its own pointer stays.
  EXPECT_EQ(store->FindInstrument("m2409"), held.futures);
  EXPECT_EQ(store->FindInstrument("m2409-C-3000"), held.call);
  EXPECT_EQ(store->FindInstrument("m2501"), added);
  EXPECT_EQ(store->FindInstrument("m2409-P-3000"), nullptr);
  // Index, full list and id lookup must agree on the same objects, in the order of the new query.
  EXPECT_EQ(store->GetAt(0), held.futures);
  EXPECT_EQ(store->GetAt(1), held.call);
  EXPECT_EQ(store->GetAt(2), added);
  std::vector<InstrumentInfo*> all;
  store->GetAllInstruments(all);
  EXPECT_EQ(all, (std::vector<InstrumentInfo*>{held.futures, held.call, added}));
  // Prices and greeks go on from where they were; descriptive fields and the
  // link stay as the running program has them, and the change is logged.
  EXPECT_EQ(held.futures->GetLastPrice(), 3010);
  EXPECT_EQ(held.call->GetDelta(), 0.42);
  EXPECT_STREQ(held.call->InstrumentName, "豆粕'购3000");
  EXPECT_EQ(held.call->VolumeMultiple, 10);
  EXPECT_STREQ(held.call->UnderlyingInstrID, "m2409");
  EXPECT_EQ(held.call->Underlying, held.futures);
  EXPECT_EQ(LogCount("<Warn> instrument [m2409-C-3000] changed on re-query "
                     "[InstrumentName,VolumeMultiple,UnderlyingInstrID]; the old values stay until the next start\n"),
            1);
  // The text stops before the field list, so a warning about any field of the unchanged futures
  // would be counted.
  EXPECT_EQ(LogCount("<Warn> instrument [m2409] changed"), 0);
  EXPECT_STREQ(held.put->InstrumentID, "m2409-P-3000");  // gone from the store, not freed

  // The cache holds what the server sent, so the next start runs with it.
  auto next = NewStore();
  ASSERT_TRUE(next->LoadInstrumentCache());
  EXPECT_STREQ(next->FindInstrument("m2409-C-3000")->InstrumentName, "renamed");
  // A new store has no earlier objects to merge into, so it takes the multiple of 20 as stored.
  EXPECT_EQ(next->FindInstrument("m2409-C-3000")->VolumeMultiple, 20);
}

TEST_F(InstrumentCacheTest, ACacheRequeryMergesToo) {
  auto store = StoreAfterTheFirstStart();
  const HeldInstruments held = Hold(*store);

  ASSERT_TRUE(store->Clear());
  ASSERT_TRUE(store->LoadInstrumentCache());
  EXPECT_EQ(store->GetCount(), 3);
  // After a cache load the held objects are found even before linking; linking then only has to
  // restore the pointers to the underlying.
  EXPECT_EQ(store->FindInstrument("m2409"), held.futures);
  EXPECT_EQ(store->FindInstrument("m2409-C-3000"), held.call);
  EXPECT_EQ(store->FindInstrument("m2409-P-3000"), held.put);
  store->LinkOptionUnderlyings();
  EXPECT_EQ(held.put->Underlying, held.futures);
  EXPECT_EQ(held.futures->GetLastPrice(), 3010);
  // The rows equal what the objects already hold, so a reload of the same data must not warn.
  EXPECT_EQ(LogCount("changed on re-query"), 0);
}

TEST_F(InstrumentCacheTest, TwoReconnectionsInARowStillGiveBackTheFirstObjects) {
  auto store = NewStore();
  AddServerCatalogue(*store);
  store->LinkOptionUnderlyings();
  const HeldInstruments held = Hold(*store);
  ASSERT_TRUE(store->Clear());
  // The second connection drops before the chain ended.
  AddServerCatalogue(*store);
  // An object of the interrupted chain, which was never linked. After the third query the store
  // must return the objects of the first, not this one, because those are what positions hold.
  InstrumentInfo* unfinished = store->FindInstrument("m2409");
  ASSERT_TRUE(store->Clear());
  AddServerCatalogue(*store);
  store->LinkOptionUnderlyings();
  EXPECT_EQ(store->FindInstrument("m2409"), held.futures);
  EXPECT_EQ(store->FindInstrument("m2409-P-3000"), held.put);
  EXPECT_EQ(held.put->Underlying, held.futures);
  // Reading through the pointer after the second Clear needs the replaced object to be still
  // there.
  EXPECT_STREQ(unfinished->InstrumentID, "m2409");  // never freed either
}

}  // namespace
