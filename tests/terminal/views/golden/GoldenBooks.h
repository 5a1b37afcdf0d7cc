#pragma once
// The books the golden runs play: the demo book as the scripted risk server
// loads it, and a generated book of thousands of accounts whose values follow
// from the account's number alone. An investor with a broker id is a fund
// account, one without an operation account.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KVMonitorRecords.h"

namespace golden {

struct Book {
  // A batch group the user made: its name and its members' ids.
  struct BatchGroup {
    std::string name;
    std::vector<std::string> members;
  };

  std::vector<InvestorField> investors;
  std::vector<InvestorMoneyField> money;
  std::vector<InvestorPositionField> positions;
  std::vector<InstrumentField> instruments;
  std::vector<AccountGroupField> groups;
  std::vector<AccountStatusField> statuses;
  std::vector<AccountAmountField> amounts;
  std::vector<CancelLimitField> cancelLimits;
  std::vector<RiskValueField> riskValues;
  // One group per account group name, of that name's accounts, fund and operation apart.
  std::vector<BatchGroup> fundBatchGroups;
  std::vector<BatchGroup> operationBatchGroups;
  // The generated book picks its accounts at risk by a hash of their number.
  bool generated = false;
  // The ids of the investors with a broker id.
  std::set<std::string> fundIds;

  static bool IsFund(const InvestorField& investor) { return investor.BrokerID[0] != '\0'; }
  bool IsFundAccount(const char* accountId) const;
  std::vector<const InvestorField*> Investors(bool fund) const;
  std::vector<InvestorMoneyField> Money(bool fund) const;
  std::vector<InvestorPositionField> Positions(bool fund) const;

  // The money of every account of a kind in a later round of pushes: the
  // margin at a fraction of the balance that moves the account across its
  // lines, the profits moved a little. Round 0 leaves every account safe.
  std::vector<InvestorMoneyField> MovedMoney(bool fund, int round) const;
  // The fraction of round for the index-th account of its kind.
  double MarginFraction(size_t index, int round) const;
};

// The demo book of the scripted risk server; a failure is reported to the test.
Book LoadDemoBook();
// accounts fund accounts and as many operation accounts.
Book GenerateBook(int accounts);

// The two books each pane is run on: the demo book, and 5,000 generated
// accounts of each kind.
enum class BookKind { Demo, Generated };
inline const auto kBookKinds = testing::Values(BookKind::Demo, BookKind::Generated);
Book MakeBook(BookKind kind);
// The tests' names: DemoBook, GeneratedBook.
std::string BookKindName(const testing::TestParamInfo<BookKind>& info);
inline void PrintTo(BookKind kind, std::ostream* out) { *out << (kind == BookKind::Demo ? "demo" : "generated"); }

// A record of zero bytes, as the server's records begin, for a message.
template <class T>
std::unique_ptr<T> ZeroedRecord() {
  auto record = std::make_unique<T>();
  std::memset(record.get(), 0, sizeof(T));
  return record;
}

// A record field's text (the fields need not end in a zero byte).
template <size_t N>
std::string TextOf(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

}  // namespace golden
