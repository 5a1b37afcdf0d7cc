// Account risk states: what raising and clearing a kind leaves behind, the
// instrument lists compared by whole ids, the limit sentences, and the list's
// look-ups by account and product name and its order after removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "PositionLimitState.h"
#include "RealAccount.h"
#include "VirtualAccount.h"

namespace {

namespace K = AccountRiskKind;

// These tests check the risk state of one account or product and the list that holds such states.
// A state keeps some kinds as plain flags, where raising one can turn others off, and other kinds
// as lists of instrument ids; which account it is linked to decides its type, its sentences and
// whether a limit replaces its near warning. The list finds states by account, by product name and
// by index, and the three must agree after each removal. Kinds are passed as numbers, and a null
// instrument asks about the kind as a whole.
const std::vector<int> kFlagKinds = {0, 1, 2, 11, 12, 13, 14, 16, 17};

// The result follows the order of kFlagKinds, not the order of raising, so the expected lists in
// the cases are written in ascending order.
std::vector<int> RaisedFlags(const AccountRiskState& state) {
  std::vector<int> raised;
  for (int kind : kFlagKinds)
    if (state.HasKind(kind, nullptr)) raised.push_back(kind);
  return raised;
}

struct FlagCase {
  std::vector<int> before;  // raised in this order first
  bool clear;
  int kind;
  std::vector<int> after;
};

class AccountRiskStateFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(AccountRiskStateFlags, RaisingOrClearingAFlagLeavesTheseFlags) {
  const FlagCase& c = GetParam();
  AccountRiskState state;
  // The starting flags go through SetKind as well, so they can already turn each other off; a case
  // must list them in an order that leaves the wanted start.
  for (int kind : c.before) state.SetKind(kind, nullptr);
  if (c.clear)
    state.ClearKind(c.kind, nullptr);
  else
    state.SetKind(c.kind, nullptr);
  EXPECT_EQ(RaisedFlags(state), c.after);
}

// 1 and 16 work one way like 2 and 17: clearing 1 drops 16, clearing 16 leaves 1. Flags 11 and 13
// replace each other, and so do 12 and 14, while 0 removes 1 and 2 but can stand beside 16. Kinds
// 15, 99 and -1 are no flags and change none.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountRiskStateFlags,
    ::testing::Values(
        // 16 and 0 raised after 2 would turn it off, so 2 is raised after them.
        FlagCase{{16, 0}, false, 2, {2, 16}}, FlagCase{{16, 2}, false, 1, {1}},
        FlagCase{{1}, false, 16, {16}}, FlagCase{{17}, false, 2, {2}}, FlagCase{{2}, false, 17, {17}},
        FlagCase{{1, 2}, false, 0, {0}}, FlagCase{{11}, false, 13, {13}}, FlagCase{{13}, false, 11, {11}},
        FlagCase{{12}, false, 14, {14}}, FlagCase{{14}, false, 12, {12}},
        FlagCase{{16, 17}, false, 15, {16, 17}}, FlagCase{{}, false, 99, {}},
        // Clearing 2 takes 17 with it; clearing 17 leaves 2.
        FlagCase{{17, 12}, false, 2, {2, 12}}, FlagCase{{2}, true, 17, {2}},
        FlagCase{{17}, true, 2, {}}, FlagCase{{16}, true, 1, {}}, FlagCase{{1}, true, 16, {1}},
        FlagCase{{0, 11}, true, 0, {11}}, FlagCase{{12}, true, 15, {12}}, FlagCase{{12}, true, -1, {12}}));

TEST(AccountRiskStateLists, RaisedLimitsReplaceTheirNearWarningOnlyForOperationAccounts) {
  VirtualAccount operation(nullptr, nullptr);
  RealAccount fund(nullptr);
  struct Case {
    int nearKind, limitKind;
  };
  for (Case c : {Case{9, 3}, Case{8, 4}, Case{10, 5}}) {
    AccountRiskState opState;
    opState.virtualAccount = &operation;
    AccountRiskState fundState;
    fundState.realAccount = &fund;
    // Both states get the same three calls and differ only in the account they are linked to. The
    // limit is raised for m2409 alone, so the near warning of rb2410 has to stay in both.
    for (AccountRiskState* state : {&opState, &fundState}) {
      state->SetKind(c.nearKind, "m2409");
      state->SetKind(c.nearKind, "rb2410");
      state->SetKind(c.limitKind, "m2409");
      EXPECT_TRUE(state->HasKind(c.limitKind, "m2409"));
    }
    EXPECT_FALSE(opState.HasKind(c.nearKind, "m2409")) << c.limitKind;
    EXPECT_TRUE(opState.HasKind(c.nearKind, "rb2410")) << c.limitKind;
    EXPECT_TRUE(fundState.HasKind(c.nearKind, "m2409")) << c.limitKind;
  }
  // A near warning raised after the limit leaves the limit in place.
  AccountRiskState state;
  state.virtualAccount = &operation;
  state.SetKind(3, "m2409");
  state.SetKind(9, "m2409");
  EXPECT_TRUE(state.HasKind(3, "m2409"));
  EXPECT_TRUE(state.HasKind(9, "m2409"));
}

TEST(AccountRiskStateLists, InstrumentsAreComparedWhole) {
  AccountRiskState state;
  // With a null id the question is whether the list has any entry at all, so an empty list answers
  // false to both forms.
  EXPECT_FALSE(state.HasKind(4, nullptr));
  EXPECT_FALSE(state.HasKind(4, "m2409"));
  state.SetKind(4, "m2409-C-3000");
  state.SetKind(4, "m2409-C-3100");
  EXPECT_TRUE(state.HasKind(4, nullptr));
  EXPECT_TRUE(state.HasKind(4, "m2409-C-3000"));
  EXPECT_FALSE(state.HasKind(4, "m2409-C-30"));
  EXPECT_FALSE(state.HasKind(4, "M2409-C-3000"));
  EXPECT_FALSE(state.HasKind(3, "m2409-C-3000"));
  state.ClearKind(4, "m2409-C-3");  // a prefix clears nothing
  state.ClearKind(4, "m2409-C-3000");
  EXPECT_FALSE(state.HasKind(4, "m2409-C-3000"));
  EXPECT_TRUE(state.HasKind(4, "m2409-C-3100"));
  std::string text;
  // The return value is the number of ids written, and each id is followed by two spaces, the last
  // one too. Kinds that keep no list return 0.
  EXPECT_EQ(state.AppendInstrumentList(4, text), 1);
  EXPECT_EQ(text, "m2409-C-3100  ");
  EXPECT_EQ(state.AppendInstrumentList(15, text), 0);
  EXPECT_EQ(state.AppendInstrumentList(0, text), 0);
}

TEST(AccountRiskStateLists, AListKeepsTheOrderOfRaisingAndClearsTheFirstEqualEntry) {
  AccountRiskState state;
  // An id raised twice is held twice. Clearing "a" once takes the entry between b and c and leaves
  // the later one, so b, c, a remain.
  for (const char* id : {"b", "a", "c", "a"}) state.SetKind(6, id);
  state.ClearKind(6, "a");
  std::string text;
  EXPECT_EQ(state.AppendInstrumentList(6, text), 3);
  EXPECT_EQ(text, "b  c  a  ");
  state.SetKind(6, nullptr);  // no instrument: nothing to hold
  // The text is emptied within the call, since the method appends to what is already there.
  EXPECT_EQ(state.AppendInstrumentList(6, text = ""), 3);
}

TEST(AccountRiskStateLists, OnlyRisksCountAndTheTypeFollowsTheLinks) {
  AccountRiskState product;
  product.name = "产品A";
  // Product rules are held by the state but are no risk by themselves, so HasAnyRisk stays false
  // until a kind is raised.
  product.productRules = {18, 44};
  EXPECT_FALSE(product.HasAnyRisk());
  EXPECT_EQ(product.GetAccountType(), 0);
  product.SetKind(10, "x");
  EXPECT_TRUE(product.HasAnyRisk());
  product.ClearKind(10, "x");
  product.SetKind(17, nullptr);
  EXPECT_TRUE(product.HasAnyRisk());

  VirtualAccount operation(nullptr, nullptr);
  RealAccount fund(nullptr);
  AccountRiskState state;
  state.virtualAccount = &operation;
  EXPECT_EQ(state.GetAccountType(), 2);
  // With both links set the fund account wins: the type goes from 2 to 1 although the operation
  // account is still linked.
  state.realAccount = &fund;
  EXPECT_EQ(state.GetAccountType(), 1);
}

TEST(AccountRiskStateSentences, TheFourLimitSentencesComeFromTheOperationAccount) {
  VirtualAccount account(nullptr, nullptr);
  account.positionBalance = 500000;
  account.margin = 450000.456;
  // The volume limit text prints this 10. The current volume in the near text is the sum over the
  // position limits, 7 + 2 = 9.
  account.positionVolume = 10;
  auto* limit = new PositionLimitState();
  limit->Volume = 7;
  account.AddPositionLimit(limit);
  auto* second = new PositionLimitState();
  second->Volume = 2;
  account.AddPositionLimit(second);
  AccountRiskState state;
  state.virtualAccount = &account;
  struct Case {
    void (AccountRiskState::*append)(std::string&) const;
    const char* expected;
  };
  const Case cases[] = {
      {&AccountRiskState::AppendMarginLimitText, " 账户持仓保证金总限制为 500000.00"},
      {&AccountRiskState::AppendMarginNearText, " 持仓保证金总限制为 500000.00, 当前保证金为 450000.46"},
      {&AccountRiskState::AppendVolumeLimitText, " 账户持仓总量限制为10手"},
      {&AccountRiskState::AppendVolumeNearText, " 持仓总量限制为10手, 当前持仓总量为9手"},
  };
  RealAccount fund(nullptr);
  AccountRiskState fundState;
  fundState.realAccount = &fund;
  // The "x" put in front shows that the sentences are appended and do not replace the text. A
  // state linked to a fund account alone has to leave the text untouched.
  for (const Case& c : cases) {
    std::string text = "x";
    (state.*c.append)(text);
    EXPECT_EQ(text, std::string("x") + c.expected);
    std::string none;
    (fundState.*c.append)(none);
    EXPECT_EQ(none, "");
  }
}

TEST(AccountRiskStateSentences, SumsAreWrittenAsPrintfWritesThem) {
  VirtualAccount account(nullptr, nullptr);
  AccountRiskState state;
  state.virtualAccount = &account;
  // Ties of the binary value, halves that are not ties, signs, the largest
  // exact integers, and what is not a number.
  const double values[] = {
      0, -0.0, 0.125, 0.135, 2.675, 1.005, -1234.565, 999999.995, 1e15, 9007199254740993.0, 1.0 / 3,
      123456789012.345, -0.004, 0.005, HUGE_VAL, -HUGE_VAL, NAN,
  };
  // The expected text comes from snprintf itself, so the rounding must match the binary value and
  // not the decimal one: 2.675 is stored slightly below itself and gives 2.67. The literal
  // 9007199254740993 has no exact double and becomes 9007199254740992.
  for (double value : values) {
    account.positionBalance = value;
    // Dividing by -7 gives the second number the opposite sign and mostly a long fraction, so one
    // sentence checks two different roundings.
    account.margin = -value / 7;
    char expected[160];
    std::snprintf(expected, sizeof expected, " 持仓保证金总限制为 %.2lf, 当前保证金为 %.2lf", value, -value / 7);
    std::string text;
    state.AppendMarginNearText(text);
    EXPECT_EQ(text, expected) << value;
    std::snprintf(expected, sizeof expected, " 账户持仓保证金总限制为 %.2lf", value);
    // The first sentence has to go before the next is written, or the comparison would see both.
    text.clear();
    state.AppendMarginLimitText(text);
    EXPECT_EQ(text, expected) << value;
  }
}

TEST(AccountRiskStateListTest, FindsStatesByAccountAndNameAndForgetsRemovedOnes) {
  VirtualAccount a(nullptr, nullptr), b(nullptr, nullptr);
  RealAccount fund(nullptr);
  AccountRiskStateList list;
  auto* first = new AccountRiskState();
  first->virtualAccount = &a;
  auto* second = new AccountRiskState();
  second->virtualAccount = &b;
  auto* third = new AccountRiskState();
  third->realAccount = &fund;
  auto* product = new AccountRiskState();
  product->name = "产品A";
  for (AccountRiskState* s : {first, second, third, product}) list.Add(s);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetAt(0), first);
  EXPECT_EQ(list.GetAt(3), product);
  // An index past the end or below 0 gives null, so a caller can test the result without asking
  // for the count.
  EXPECT_EQ(list.GetAt(4), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.FindByVirtualAccount(&b), second);
  EXPECT_EQ(list.FindByRealAccount(&fund), third);
  // A fund account is not found as an operation account, nor the reverse.
  EXPECT_EQ(list.FindByVirtualAccount(reinterpret_cast<VirtualAccount*>(&fund)), nullptr);
  EXPECT_EQ(list.FindByRealAccount(reinterpret_cast<RealAccount*>(&a)), nullptr);
  EXPECT_EQ(list.FindByProductName("产品A"), product);
  EXPECT_EQ(list.FindByProductName("产品B"), nullptr);

  list.Remove(second);
  // This state was never added and lives on the stack, so Remove must neither change the count nor
  // free what it was handed.
  AccountRiskState stranger;
  list.Remove(&stranger);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.FindByVirtualAccount(&b), nullptr);
  // The index closes up after a removal: third moves from place 2 to place 1.
  EXPECT_EQ(list.GetAt(1), third);
  list.Remove(product);
  EXPECT_EQ(list.FindByProductName("产品A"), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  // Clear has to empty the look-up by account as well, or it would still lead to a state that is
  // gone from the list.
  EXPECT_EQ(list.FindByVirtualAccount(&a), nullptr);
}

// A push that clears thousands removes them one after another; the list
// keeps the order of the others at every read, by index or by account.
TEST(AccountRiskStateListTest, RemovalsAnywhereKeepTheOrderOfTheRest) {
  constexpr int kStates = 12;
  // The states keep raw pointers to the accounts. Holding each account by unique_ptr keeps its
  // address fixed while the vector grows, and as the vector is declared before the list, the
  // accounts outlive it.
  std::vector<std::unique_ptr<VirtualAccount>> accounts;
  AccountRiskStateList list;
  std::vector<AccountRiskState*> expected;
  for (int i = 0; i < kStates; ++i) {
    accounts.push_back(std::make_unique<VirtualAccount>(nullptr, nullptr));
    auto* state = new AccountRiskState();
    state->virtualAccount = accounts.back().get();
    list.Add(state);
    expected.push_back(state);
  }
  auto listed = [&list] {
    std::vector<AccountRiskState*> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i));
    return out;
  };
  // The state is looked up by account before each removal, so the look-up must already be right
  // while earlier removals have not been followed by a read. A failed ASSERT_NE leaves just this
  // lambda, not the test.
  auto remove = [&](int account) {
    AccountRiskState* state = list.FindByVirtualAccount(accounts[account].get());
    ASSERT_NE(state, nullptr) << account;
    expected.erase(std::find(expected.begin(), expected.end(), state));
    list.Remove(state);
  };
  // Several removals before any read, then a read, then more.
  for (int account : {5, 6, 0, 11}) remove(account);
  EXPECT_EQ(listed(), expected);
  for (int account : {3, 9}) remove(account);
  EXPECT_EQ(list.GetCount(), kStates - 6);
  EXPECT_EQ(listed(), expected);

  // An account whose state went comes back at the end, and is found again;
  // a state added before the gaps close is still removable.
  auto* again = new AccountRiskState();
  again->virtualAccount = accounts[5].get();
  // 7 goes just before the new state comes in, so the add meets a list that has not been read
  // since a removal. After 4 goes too, the order is 1, 2, 8, 10 and then the new state of account
  // 5.
  remove(7);
  list.Add(again);
  expected.push_back(again);
  remove(4);
  EXPECT_EQ(list.FindByVirtualAccount(accounts[5].get()), again);
  EXPECT_EQ(list.FindByVirtualAccount(accounts[7].get()), nullptr);
  EXPECT_EQ(listed(), expected);
  // This removes the state added again for account 5, which stands last, and not the first one,
  // which went long ago.
  remove(5);
  EXPECT_EQ(listed(), expected);
  for (int account : {1, 2, 8, 10}) remove(account);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);

  // States of one account that a caller added without the look-up: the
  // earliest left is the one found.
  AccountRiskState* three[3];
  for (AccountRiskState*& state : three) {
    state = new AccountRiskState();
    state->virtualAccount = accounts[0].get();
    list.Add(state);
  }
  // Removing the middle one must not disturb the look-up, which still gives three[0]. When that
  // one goes, the look-up has to move on to three[2] and not report the account as gone.
  list.Remove(three[1]);
  EXPECT_EQ(list.FindByVirtualAccount(accounts[0].get()), three[0]);
  list.Remove(three[0]);
  EXPECT_EQ(list.FindByVirtualAccount(accounts[0].get()), three[2]);
  EXPECT_EQ(list.GetAt(0), three[2]);
  list.Remove(three[2]);
  EXPECT_EQ(list.FindByVirtualAccount(accounts[0].get()), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
