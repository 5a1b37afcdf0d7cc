/*
 * Tests how pools are put together from records and how they answer questions about their members.
 * The manager tests pass records made by PoolRecord to AddPool and read the pool back through
 * Items, whose "name/kind" texts let one comparison cover order, names and kinds. The PoolInfo
 * tests fill a pool with AddItem directly and need neither a manager nor a log. The last test
 * turns to the product family functions, which want the exact id, while the pool's own family
 * queries ignore letter case.
 */
#include "PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"
#include "ModelTestSupport.h"
#include "ProductFamilies.h"

namespace {

// The containment test shows how the kinds are read: 0 is a futures instrument, 1 a futures
// product, 2 a nested pool, 3 an option instrument and 4 an option product.
struct Member {
  const char* name;
  int kind;
};

// A pool record with up to six members: the first in the record's own fields.
PoolInfoField PoolRecord(int id, const char* name, const std::vector<Member>& members) {
  // Value-initialised, so the slots beyond the given members keep empty names, which the pool
  // skips.
  PoolInfoField r{};
  r.PoolId = id;
  CopyText(r.PoolName, name);
  for (size_t i = 0; i < members.size() && i < 6; ++i) {
    if (i == 0) {
      CopyText(r.Instrument, members[i].name);
      r.IsProduct = members[i].kind;
    } else {
      // The array starts with the second member: members[1] goes to Members[0] and members[5] to
      // Members[4].
      CopyText(r.Members[i - 1].Name, members[i].name);
      r.Members[i - 1].Kind = members[i].kind;
    }
  }
  return r;
}

std::vector<std::string> Items(const PoolInfo& pool) {
  std::vector<std::string> items;
  for (const auto& item : pool.GetItems()) items.push_back(std::string(item->Name) + "/" + std::to_string(item->Kind));
  return items;
}

class PoolManagerTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    // Connects the manager to the fixture's log, so that DeleteAndClear can count the warning with
    // LogCount.
    m_pools.SetLog(m_log.get());
  }
  PoolManager m_pools;
};

TEST_F(PoolManagerTest, RecordsOfOneIdAccumulate) {
  m_pools.AddPool(PoolRecord(7, "黑色", {{"rb", 1}, {"hc", 1}, {"i2409", 0}}));
  // The second record's name does not rename the pool; its members are appended.
  m_pools.AddPool(PoolRecord(7, "other", {{"j", 1}, {"jm", 1}, {"m2409-C-3000", 3}}));
  PoolInfo* pool = m_pools.GetPool(7);
  // An ASSERT, because the checks below dereference the pointer and a null has to end the test
  // here.
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->PoolID, 7);
  EXPECT_TRUE(pool->PoolName == "黑色");
  EXPECT_EQ(Items(*pool), (std::vector<std::string>{"rb/1", "hc/1", "i2409/0", "j/1", "jm/1", "m2409-C-3000/3"}));
  EXPECT_EQ(m_pools.GetPool(8), nullptr);
}

TEST_F(PoolManagerTest, AllSixMembersOfARecordAndOnlyTheNamedOnes) {
  // Kinds are stored as given: even 5, which no containment case uses, comes back unchanged.
  m_pools.AddPool(PoolRecord(1, "six", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}}));
  EXPECT_EQ(Items(*m_pools.GetPool(1)), (std::vector<std::string>{"a/0", "b/1", "c/2", "d/3", "e/4", "f/5"}));

  // Empty names are skipped wherever they stand; all empty gives an empty pool.
  m_pools.AddPool(PoolRecord(2, "gaps", {{"", 1}, {"cu", 1}, {"", 0}, {"al", 1}}));
  EXPECT_EQ(Items(*m_pools.GetPool(2)), (std::vector<std::string>{"cu/1", "al/1"}));
  m_pools.AddPool(PoolRecord(3, "empty", {}));
  ASSERT_NE(m_pools.GetPool(3), nullptr);
  EXPECT_TRUE(m_pools.GetPool(3)->GetItems().empty());
}

TEST_F(PoolManagerTest, NamesAreCutToThirtyCharacters) {
  // One character more than an item name keeps, so the cut shows: 31 go in, 30 come out.
  const std::string name31(31, 'x');
  PoolInfoField r = PoolRecord(1, "long", {{name31.c_str(), 0}, {name31.c_str(), 1}});
  // Names that fill their whole field, without a terminating NUL.
  std::memset(r.Members[1].Name, 'y', sizeof r.Members[1].Name);
  // Members[1] is the third member, a slot PoolRecord left empty, so the pool ends up with three
  // items.
  r.Members[1].Kind = 0;
  std::memset(r.PoolName, 'p', sizeof r.PoolName);
  m_pools.AddPool(r);
  const PoolInfo* pool = m_pools.GetPool(1);
  EXPECT_EQ(Items(*pool), (std::vector<std::string>{std::string(30, 'x') + "/0", std::string(30, 'x') + "/1",
                                                    std::string(30, 'y') + "/0"}));
  // The pool's name is not held to the thirty characters of the item names: 64 arrive from the
  // filled field.
  EXPECT_EQ(pool->PoolName.length(), 64u);
}

TEST_F(PoolManagerTest, FindPoolByNameTakesTheLowestIdWithTheExactName) {
  // Id 9 goes in before id 4, so a search that took the first pool added would return the wrong
  // one.
  m_pools.AddPool(PoolRecord(9, "Metals", {{"cu", 1}}));
  m_pools.AddPool(PoolRecord(4, "Metals", {{"al", 1}}));
  m_pools.AddPool(PoolRecord(5, "metals", {{"zn", 1}}));
  EXPECT_EQ(m_pools.FindPoolByName("Metals"), m_pools.GetPool(4));
  EXPECT_EQ(m_pools.FindPoolByName("metals"), m_pools.GetPool(5));
  EXPECT_EQ(m_pools.FindPoolByName("METALS"), nullptr);
  EXPECT_EQ(m_pools.FindPoolByName("Metal"), nullptr);
}

TEST_F(PoolManagerTest, DeleteAndClear) {
  m_pools.AddPool(PoolRecord(1, "a", {{"cu", 1}}));
  m_pools.AddPool(PoolRecord(2, "b", {{"al", 1}}));
  m_pools.DeletePool(1);
  EXPECT_EQ(m_pools.GetPool(1), nullptr);
  EXPECT_NE(m_pools.GetPool(2), nullptr);
  EXPECT_EQ(LogCount("DeletePool warn"), 0);

  // The id is gone by now, so the same call logs one error naming it and leaves the other pool
  // alone.
  m_pools.DeletePool(1);
  EXPECT_EQ(LogCount("<Error> DeletePool warn, [nPoolId:1] is not exist!"), 1);
  EXPECT_NE(m_pools.GetPool(2), nullptr);

  // After a delete the pool builds afresh from the next records.
  m_pools.AddPool(PoolRecord(1, "new", {{"ni", 1}}));
  EXPECT_TRUE(m_pools.GetPool(1)->PoolName == "new");
  EXPECT_EQ(Items(*m_pools.GetPool(1)), (std::vector<std::string>{"ni/1"}));

  m_pools.Clear();
  EXPECT_EQ(m_pools.GetPool(1), nullptr);
  EXPECT_EQ(m_pools.GetPool(2), nullptr);
}

// SetLog is not called, so the path for an unknown id has to work with no log to write to.
TEST(PoolManagerWithoutLog, DeletingAnUnknownPoolIsQuiet) {
  PoolManager pools;
  pools.DeletePool(3);
  EXPECT_EQ(pools.GetPool(3), nullptr);
}

// Each query compares the instrument with the instrument items and the product with the product
// items, and one hit is enough. For cu2409 with CU no item bears the instrument's name, but the
// product item cu matches, so the futures answer is true. Kinds 0 and 1 count for futures, 3 and 4
// for options, and 2 for neither.
TEST(PoolInfo, ContainmentByKindIgnoringCase) {
  PoolInfo pool;
  pool.AddItem("cu", 1);
  pool.AddItem("RB2410", 0);
  pool.AddItem("m2409-C-3000", 3);
  pool.AddItem("SR", 4);
  pool.AddItem("Metals", 2);
  struct Case {
    const char* instrument;
    const char* product;
    bool futures, option;
  };
  const Case cases[] = {
      {"cu2409", "CU", true, false},         // product item, any case
      {"rb2410", "rb", true, false},         // instrument item, any case
      {"rb2501", "rb", false, false},        // neither the instrument nor its product
      {"M2409-C-3000", "m", false, true},    // option instrument item
      {"SR409C6000", "sr", false, true},     // option product item
      {"m2409-C-3000", "cu", true, true},    // both kinds, by different names
      {"Metals", "Metals", false, false},    // a nested pool's name is no member
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pool.ContainsFuturesItem(c.instrument, c.product), c.futures) << c.instrument;
    EXPECT_EQ(pool.ContainsOptionItem(c.instrument, c.product), c.option) << c.instrument;
  }
  // Only futures products count as products.
  EXPECT_TRUE(pool.ContainsProduct("Cu"));
  // SR is present only as an option product and rb2410 only as an instrument, so neither is found
  // as a product.
  EXPECT_FALSE(pool.ContainsProduct("SR"));
  EXPECT_FALSE(pool.ContainsProduct("rb2410"));
}

// A family is whole when all four of its ids are there as futures products, in any letter case.
// Further items do no harm: the second case holds T beside the four index products and still
// counts as the index family.
TEST(PoolInfo, WholeCffexFamilies) {
  struct Case {
    std::vector<Member> items;
    bool bond, index;
  };
  const Case cases[] = {
      {{{"T", 1}, {"TS", 1}, {"TF", 1}, {"TL", 1}}, true, false},
      {{{"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM", 1}, {"T", 1}}, false, true},
      {{{"t", 1}, {"ts", 1}, {"tf", 1}, {"tl", 1}, {"if", 1}, {"ih", 1}, {"ic", 1}, {"im", 1}}, true, true},
      // Three of four, or the fourth as an instrument item, is not the family.
      {{{"T", 1}, {"TS", 1}, {"TF", 1}}, false, false},
      {{{"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM2409", 0}, {"IM", 4}}, false, false},
  };
  for (const Case& c : cases) {
    PoolInfo pool;
    for (const Member& m : c.items) pool.AddItem(m.name, m.kind);
    EXPECT_EQ(pool.HasAllBondFutures(), c.bond) << c.items.size();
    EXPECT_EQ(pool.HasAllIndexFutures(), c.index) << c.items.size();
  }
}

TEST(ProductFamilies, ExactProductIds) {
  for (const char* id : {"T", "TS", "TF", "TL"}) EXPECT_TRUE(IsBondFuturesProduct(id)) << id;
  for (const char* id : {"IF", "IH", "IC", "IM"}) EXPECT_TRUE(IsStockIndexFuturesProduct(id)) << id;
  // The whole id has to match: comparing only the beginning would let TT and T2409 through.
  for (const char* id : {"t", "TT", "", "IF", "T2409"}) EXPECT_FALSE(IsBondFuturesProduct(id)) << id;
  for (const char* id : {"if", "I", "", "T", "IF2409"}) EXPECT_FALSE(IsStockIndexFuturesProduct(id)) << id;
  // Null is answered with false and not read as text.
  EXPECT_FALSE(IsBondFuturesProduct(nullptr));
}

}  // namespace
