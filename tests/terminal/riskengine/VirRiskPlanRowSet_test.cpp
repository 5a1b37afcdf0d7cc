// The rows of an operation account's plan for the plan view, and who frees them.
#include "VirRiskPlanRowSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PoolManager.h"
#include "RiskEngineTestSupport.h"
#include "RiskPlan.h"
#include "RiskRuleBuilder.h"
#include "RiskRuleClasses.h"

namespace {

// Builds plans from real rules and checks the rows that VirRiskPlanRowSet makes from them. Add
// sends a record through BuildRiskRule into the fixture's plan, AddPlanRows turns that plan into a
// row list stored under the account id, and the tests read the rows back from RowLists. Rules must
// be changed before AddPlanRows is called where the rows are meant to show the change. The last
// test follows ownership: the set frees its rows unless they were released first.
class VirRiskPlanRowSetTest : public ::testing::Test {
 protected:
  RiskRule& Add(int type, int objId, const char* code, int objType = 1) {
    RiskPlanField record = PlanRecord(5, "方案一", type, objId, code, objType, 100, 200);
    record.WarningAmountMinus = -50;
    record.ForceCloseAmountMinus = -80;
    record.ValTyp = 2;
    record.ValCtr = 4;
    record.DirTyp = 1;
    CopyText(record.ClassArray, "1,2");
    record.ModelType = 2;
    record.GreeksTag = 1;
    std::unique_ptr<RiskRule> rule = BuildRiskRule(record, kGroupStoreHighestRuleType);
    RiskRule& added = *rule;
    m_plan.AppendRule(std::move(rule));
    // The reference was taken before the move, which hands over the pointer and leaves the object
    // where it is, so tests can still adjust the rule inside the plan.
    return added;
  }

  std::vector<int> RowTypes(const VirRiskPlanRowList& rows) const {
    std::vector<int> types;
    for (const RiskPlanItem* row : rows.Rows) types.push_back(row->m_RiskRuleType);
    return types;
  }

  RiskPlan m_plan;
};

TEST_F(VirRiskPlanRowSetTest, RowsFollowTheViewsOrderOfTypes) {
  // Adding the types in descending order makes sure that the ascending rows come from the view's
  // order and not from the order of insertion.
  for (int type = 34; type >= 1; --type) Add(type, type, "all", 4);
  Add(25, 100, "all", 4);  // a second rule of one type follows the first
  VirRiskPlanRowSet set;
  set.AddPlanRows(m_plan, "V01", 5, "方案一", nullptr, 1.0);
  ASSERT_EQ(set.RowLists.size(), 1u);
  const VirRiskPlanRowList& rows = *set.RowLists.at("V01");
  EXPECT_EQ(rows.PlanId, 5);
  // Type 25 stands right after 19, and 28 and 29 come last. Types 33 and 34 are in the plan but
  // get no row, so 35 rules give 33 rows.
  EXPECT_EQ(RowTypes(rows), (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                              18, 19, 25, 25, 20, 21, 22, 23, 24, 26, 27, 30, 31, 32, 28, 29}));
  // Indexes 0 to 18 hold types 1 to 19 and index 19 the first rule of type 25, so index 20 is the
  // one added later with object id 100.
  EXPECT_EQ(rows.Rows[20]->m_RiskObjID, 100);
}

TEST_F(VirRiskPlanRowSetTest, EveryFieldOfARuleRow) {
  RiskRule& rule = Add(3, 41, "cu2401");
  rule.m_Level = 3;
  rule.m_Value = 1.5;
  rule.m_DisRate = 9.0;  // stamped when built; the row shows the divisor in force instead
  VirRiskPlanRowSet set;
  set.AddPlanRows(m_plan, "V01", 5, "方案一", nullptr, 2.5);
  const RiskPlanItem& row = *set.RowLists.at("V01")->Rows.at(0);
  EXPECT_STREQ(row.m_GroupName, "V01");
  EXPECT_EQ(row.m_RiskPlanId, 5);
  EXPECT_STREQ(row.m_RiskPlanName, "方案一");
  EXPECT_EQ(row.m_RiskRuleType, 3);
  EXPECT_EQ(row.m_RiskObjID, 41);
  EXPECT_EQ(row.m_WarningAmount, 100);
  EXPECT_EQ(row.m_ForceCloseAmount, 200);
  EXPECT_EQ(row.m_WarningAmountMinus, -50);
  EXPECT_EQ(row.m_ForceCloseAmountMinus, -80);
  EXPECT_EQ(row.m_CurrentValue, 1.5);
  EXPECT_EQ(row.m_RiskLevel, 3);
  EXPECT_EQ(row.m_ValueType, 2);
  EXPECT_EQ(row.m_RiskObjType, 1);
  EXPECT_STREQ(row.m_Instrument, "cu2401");
  // The 4 is the record's ValCtr as set in Add.
  EXPECT_EQ(row.m_MotherType, 4);
  EXPECT_EQ(row.m_DiscountRate, 2.5);
  EXPECT_STREQ(row.m_ClassArray, "1,2");
  EXPECT_EQ(row.m_ModelType, 2);
  EXPECT_EQ(row.m_GreeksTag, 1);
  EXPECT_TRUE(row.m_PoolName == "");
  // Add gives the record a direction of 1, yet a row of type 3 shows no side.
  EXPECT_EQ(row.m_PositionSide, 0);
  EXPECT_EQ(row.m_LongAdverseValue, 0);
  EXPECT_EQ(row.m_ShortAdverseValue, 0);
}

TEST_F(VirRiskPlanRowSetTest, TheMarginRowTakesTheClassCopiesAndTheSide) {
  RiskRule& rule = Add(14, 1, "all", 4);
  auto& margin = dynamic_cast<SumPositionMarginRule&>(rule);
  // The copies are what the row shows for this type.
  CopyText(margin.m_ClassArrayCopy, "2");
  // Add gave the base fields model type 2 and Greeks tag 1, so different values in the copies
  // reveal which of the two the row reads.
  margin.m_ModelTypeCopy = 1;
  margin.m_GreeksTagCopy = 5;
  margin.m_DirType = 2;
  Add(4, 2, "cu2401");  // a direction of another type is no side
  VirRiskPlanRowSet set;
  set.AddPlanRows(m_plan, "V01", 5, "p", nullptr, 1.0);
  const auto& rows = set.RowLists.at("V01")->Rows;
  ASSERT_EQ(rows.size(), 2u);
  // Type 14 was added first, but the view's order puts type 4 ahead of it.
  EXPECT_EQ(rows[0]->m_RiskRuleType, 4);
  EXPECT_EQ(rows[0]->m_PositionSide, 0);
  EXPECT_STREQ(rows[0]->m_ClassArray, "1,2");
  EXPECT_EQ(rows[1]->m_PositionSide, 2);
  EXPECT_STREQ(rows[1]->m_ClassArray, "2");
  EXPECT_EQ(rows[1]->m_ModelType, 1);
  EXPECT_EQ(rows[1]->m_GreeksTag, 5);
}

TEST_F(VirRiskPlanRowSetTest, TextsAreCutAndPoolsNamed) {
  Add(1, 1, "12", 3);
  Add(1, 2, "13", 3);
  Add(1, 3, "SHFE", 1);
  Add(1, 4, "all", 1);
  Add(1, 5, "", 3);
  PoolManager pools;
  PoolInfoField pool{};
  pool.PoolId = 12;
  CopyText(pool.PoolName, "黑色系");
  pools.AddPool(pool);
  const std::string longId(70, 'A');
  const std::string longName(70, 'n');
  VirRiskPlanRowSet set;
  set.AddPlanRows(m_plan, longId.c_str(), 5, longName.c_str(), &pools, 1.0);
  // The list is keyed by the full id of 70 characters; only the text inside the row is cut to 63.
  // A lookup by the row's group name would therefore miss a long id.
  const auto& rows = set.RowLists.at(longId)->Rows;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(std::string(rows[0]->m_GroupName), std::string(63, 'A'));
  EXPECT_EQ(std::string(rows[0]->m_RiskPlanName), std::string(63, 'n'));
  EXPECT_TRUE(rows[0]->m_PoolName == "黑色系");
  // A pool name needs both object type 3 and a registered id: 13 is not in the registry, and the
  // codes of object type 1 are not pools.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i]->m_PoolName == "") << i;

  // Without a registry no row is named.
  VirRiskPlanRowSet unnamed;
  unnamed.AddPlanRows(m_plan, "V01", 5, "p", nullptr, 1.0);
  EXPECT_TRUE(unnamed.RowLists.at("V01")->Rows[0]->m_PoolName == "");
}

TEST_F(VirRiskPlanRowSetTest, AnEmptyPlanStillMakesItsEntryAndAccountsAccumulate) {
  VirRiskPlanRowSet set;
  set.AddPlanRows(m_plan, "V01", 5, "p", nullptr, 1.0);
  ASSERT_EQ(set.RowLists.count("V01"), 1u);
  EXPECT_TRUE(set.RowLists.at("V01")->Rows.empty());
  EXPECT_EQ(set.RowLists.at("V01")->PlanId, 5);
  Add(1, 1, "cu2401");
  set.AddPlanRows(m_plan, "V01", 6, "q", nullptr, 1.0);
  set.AddPlanRows(m_plan, "V02", 5, "p", nullptr, 1.0);
  // A second call for the same account reuses its entry and takes over the new plan id, so two
  // accounts make two entries after three calls.
  EXPECT_EQ(set.RowLists.at("V01")->PlanId, 6);
  EXPECT_EQ(set.RowLists.at("V01")->Rows.size(), 1u);
  EXPECT_EQ(set.RowLists.size(), 2u);
  EXPECT_EQ(VirRiskPlanRowList().PlanId, 0);
  EXPECT_EQ(VirRiskPlanRowList().Released, 0);
}

// The sanitizer build shows a leak or a double free here.
TEST_F(VirRiskPlanRowSetTest, RowsAreFreedByTheSetUnlessReleased) {
  Add(1, 1, "cu2401");
  Add(2, 2, "rb2410");
  {
    auto set = std::make_unique<VirRiskPlanRowSet>();
    set->AddPlanRows(m_plan, "V01", 5, "p", nullptr, 1.0);
    set->AddPlanRows(m_plan, "V02", 5, "p", nullptr, 1.0);
    set->Values.push_back(std::make_unique<VirtualRuleValue>("V01", 5, 1, 1, "cu2401"));
    set.reset();  // frees rows and values
  }
  // Declared outside the block so that the pointers outlive the set that produced them.
  std::vector<RiskPlanItem*> taken;
  {
    auto set = std::make_unique<VirRiskPlanRowSet>();
    set->AddPlanRows(m_plan, "V01", 5, "p", nullptr, 1.0);
    set->AddPlanRows(m_plan, "V02", 5, "p", nullptr, 1.0);
    set->Values.push_back(std::make_unique<VirtualRuleValue>("V01", 5, 1, 1, "cu2401"));
    // The view takes the rows over, releases them and deletes the set.
    for (const auto& [account, rows] : set->RowLists) taken.insert(taken.end(), rows->Rows.begin(), rows->Rows.end());
    // Must come before the set is destroyed, or the pointers in taken would dangle. The lists stay
    // readable afterwards, but freeing the rows is now up to whoever took them.
    set->ReleaseRows();
    for (const auto& [account, rows] : set->RowLists) EXPECT_EQ(rows->Released, 1);
  }
  ASSERT_EQ(taken.size(), 4u);
  // Index 3 is the second row of the second account. Reading it after the set is gone shows that
  // the released rows survived.
  EXPECT_STREQ(taken[3]->m_Instrument, "rb2410");
  for (RiskPlanItem* row : taken) delete row;
}

}  // namespace
