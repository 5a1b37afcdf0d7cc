/*
 * Supplies the accounts, money, positions and instruments that the golden runs replay, either read
 * from the demo book's packed records or generated from a hash with no outside input, so that a
 * generated run repeats exactly. Both builders fill the record lists first and then call Complete,
 * which derives the fund-account index and the batch groups from them. The filters by account kind
 * rest on that index, so they are of use only on a completed book. The later rounds of money are
 * computed from the stored records on request and leave the book unchanged.
 */
#include "GoldenBooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "DemoBook.h"

namespace golden {

namespace {

// A well-mixed 32-bit value of a number, the same on every run and machine.
uint32_t Mix(uint32_t x) {
  // Each step can be undone (a shift folded in by xor, a product with an odd constant modulo
  // 2^32), so different inputs give different results. Zero stays zero, which makes the first
  // generated fund account easy to work out by hand. Changing any constant here changes the
  // generated book and so its golden file.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

template <class T>
std::vector<T> RecordsOf(const riskpeer::DemoBook& book, const char* kind) {
  std::vector<T> out;
  for (const std::string& bytes : book.Records(kind)) {
    // A record of the wrong size fails the test but is skipped rather than copied, since the copy
    // below reads sizeof(T) bytes. EXPECT is used because ASSERT cannot return from a function
    // that has a result.
    EXPECT_EQ(bytes.size(), sizeof(T)) << kind;
    if (bytes.size() != sizeof(T)) continue;
    T record;
    std::memcpy(&record, bytes.data(), sizeof record);
    out.push_back(record);
  }
  return out;
}

template <size_t N>
void Copy(char (&field)[N], const std::string& text) {
  // Text too long for the field is cut to N - 1 characters and always terminated. N comes from the
  // array type, so a plain pointer does not compile here.
  std::snprintf(field, N, "%s", text.c_str());
}

// The index of the fund accounts, then one batch group per account-group
// name, fund and operation accounts apart.
void Complete(Book& book) {
  // This has to come first: the split of the groups below asks IsFundAccount, which reads fundIds.
  for (const InvestorField& investor : book.investors)
    if (Book::IsFund(investor)) book.fundIds.insert(TextOf(investor.InvestorID));
  // Two maps are needed because a fund group and an operation group may share a name, as G00 does
  // in the generated book. The maps also put the batch groups in name order, while members keep
  // the order of their records.
  std::map<std::string, std::vector<std::string>> fund;
  std::map<std::string, std::vector<std::string>> operation;
  for (const AccountGroupField& group : book.groups) {
    const std::string id = TextOf(group.InvestorID);
    (book.IsFundAccount(id.c_str()) ? fund : operation)[TextOf(group.GroupName)].push_back(id);
  }
  for (auto& [name, members] : fund) book.fundBatchGroups.push_back({name, members});
  for (auto& [name, members] : operation) book.operationBatchGroups.push_back({name, members});
}

// A product's exchange, volume multiple, price tick and the price its positions were opened near.
struct Product { const char* id; const char* exchange; int multiple; double tick; double price; };

const Product kProducts[] = {
    {"rb", "SHFE", 10, 1, 3600},     {"cu", "SHFE", 5, 10, 70000}, {"m", "DCE", 10, 1, 3300},
    {"IF", "CFFEX", 300, 0.2, 3500}, {"ag", "SHFE", 15, 1, 5000},
};

}  // namespace

bool Book::IsFundAccount(const char* accountId) const { return fundIds.count(accountId) != 0; }

std::vector<const InvestorField*> Book::Investors(bool fund) const {
  // The pointers lead into this book's own investors, so they hold only while the book lives and
  // that list is not changed. Money and Positions return copies instead.
  std::vector<const InvestorField*> out;
  for (const InvestorField& investor : investors)
    if (IsFund(investor) == fund) out.push_back(&investor);
  return out;
}

std::vector<InvestorMoneyField> Book::Money(bool fund) const {
  std::vector<InvestorMoneyField> out;
  for (const InvestorMoneyField& record : money)
    if (IsFundAccount(TextOf(record.AccountID).c_str()) == fund) out.push_back(record);
  return out;
}

std::vector<InvestorPositionField> Book::Positions(bool fund) const {
  std::vector<InvestorPositionField> out;
  for (const InvestorPositionField& record : positions)
    if (IsFundAccount(TextOf(record.InvestorID).c_str()) == fund) out.push_back(record);
  return out;
}

double Book::MarginFraction(size_t index, int round) const {
  // Safe, past the warning pre-line, the warning line, the force-close
  // pre-line and the force-close line of an operation account at 0.8 and 1.0
  // with both pre-lines at 90 %; a fund account at 1.05 has less equity than margin.
  static const double kFractions[] = {0.3, 0.75, 0.85, 0.95, 1.05};
  if (round == 0) return kFractions[0];
  // The demo book's few accounts step through all five fractions: index 0 gets 0.85 in round 1 and
  // 1.05 in round 2, and index 3 gets 0.3 in round 1.
  if (!generated) return kFractions[(index + 2 * static_cast<size_t>(round)) % 5];
  // A few accounts of thousands at each line, so the accounts-at-risk pane keeps hundreds of rows.
  const uint32_t pick = Mix(static_cast<uint32_t>(index * 7 + round * 131 + 17)) % 100;
  // Each of the four higher fractions takes 3 of 100 picks, so of 5,000 accounts about 150 land on
  // each and the rest stay at 0.3. The round is part of the hashed number, so the second round
  // picks anew.
  return pick < 3 ? 1.05 : pick < 6 ? 0.95 : pick < 9 ? 0.85 : pick < 12 ? 0.75 : 0.3;
}

std::vector<InvestorMoneyField> Book::MovedMoney(bool fund, int round) const {
  // Each round starts from the stored money, so rounds do not add up. The index given to
  // MarginFraction counts within the chosen kind of account, not within the whole book.
  std::vector<InvestorMoneyField> out = Money(fund);
  for (size_t i = 0; i < out.size(); ++i) {
    InvestorMoneyField& money = out[i];
    money.CurrMargin = money.PreBalance * MarginFraction(i, round);
    money.PositionProfit += (i % 2 == 0 ? 100.0 : -100.0) * round;
    // With PreBalance 100000, no earlier position profit and index 0 of the demo book, round 2
    // gives margin 105000, profit 200, balance 100200 and available -4800. CloseProfit and
    // Commission do not enter this balance.
    money.Balance = money.PreBalance + money.PositionProfit;
    money.Available = money.Balance - money.CurrMargin;
  }
  return out;
}

Book LoadDemoBook() {
  Book book;
  riskpeer::DemoBook demo;
  std::string error;
  EXPECT_TRUE(demo.Load(KELVO_DEMO_BOOK, &error)) << error;
  book.investors = RecordsOf<InvestorField>(demo, "investor");
  book.money = RecordsOf<InvestorMoneyField>(demo, "money");
  book.positions = RecordsOf<InvestorPositionField>(demo, "position");
  book.instruments = RecordsOf<InstrumentField>(demo, "instrument");
  book.groups = RecordsOf<AccountGroupField>(demo, "accountgroup");
  book.statuses = RecordsOf<AccountStatusField>(demo, "accountstatus");
  book.amounts = RecordsOf<AccountAmountField>(demo, "accountamount");
  book.cancelLimits = RecordsOf<CancelLimitField>(demo, "cancellimit");
  book.riskValues = RecordsOf<RiskValueField>(demo, "riskvalue");
  Complete(book);
  return book;
}

Book GenerateBook(int accounts) {
  Book book;
  // Makes MarginFraction draw from the hash instead of stepping through the fractions in turn.
  book.generated = true;
  // Twelve months of five products and ten options on m2505.
  for (const Product& product : kProducts) {
    for (int month = 1; month <= 12; ++month) {
      InstrumentField instrument = *ZeroedRecord<InstrumentField>();
      char id[16];
      std::snprintf(id, sizeof id, "%s25%02d", product.id, month);
      Copy(instrument.InstrumentID, id);
      Copy(instrument.InstrumentName, id);
      Copy(instrument.ExchangeInstID, id);
      Copy(instrument.ExchangeID, product.exchange);
      Copy(instrument.ProductID, product.id);
      instrument.ProductClass = '1';
      instrument.DeliveryYear = 2025;
      instrument.DeliveryMonth = month;
      instrument.VolumeMultiple = product.multiple;
      instrument.PriceTick = product.tick;
      std::snprintf(instrument.ExpireDate, sizeof instrument.ExpireDate, "2025%02d15", month);
      instrument.LongMarginRatio = instrument.ShortMarginRatio = 0.1;
      instrument.IsTrading = 1;
      book.instruments.push_back(instrument);
    }
  }
  for (int strike = 3000; strike < 3500; strike += 100) {
    for (char side : {'1', '2'}) {
      InstrumentField option = *ZeroedRecord<InstrumentField>();
      char id[24];
      std::snprintf(id, sizeof id, "m2505-%c-%d", side == '1' ? 'C' : 'P', strike);
      Copy(option.InstrumentID, id);
      Copy(option.InstrumentName, id);
      Copy(option.ExchangeInstID, id);
      Copy(option.ExchangeID, "DCE");
      Copy(option.ProductID, "m_o");
      option.ProductClass = '2';
      option.VolumeMultiple = 10;
      option.PriceTick = 0.5;
      Copy(option.ExpireDate, "20250408");
      option.IsTrading = 1;
      Copy(option.UnderlyinginstrID, "m2505");
      option.StrickPrice = strike;
      option.OPDirect = side;
      book.instruments.push_back(option);
    }
  }
  // The futures fill indexes 0 to 59, twelve to a product in the order of kProducts, and the ten
  // options follow at 60 to 69. The choice of instrument and the price lookup below both depend on
  // this layout.
  const int futures = 12 * static_cast<int>(std::size(kProducts));
  const int instruments = static_cast<int>(book.instruments.size());

  for (int kind = 0; kind < 2; ++kind) {
    const bool fund = kind == 0;
    for (int i = 0; i < accounts; ++i) {
      // Doubling i and adding the kind gives every account a number of its own, so F00001 and
      // V00001 get unrelated values.
      const uint32_t h = Mix(static_cast<uint32_t>(i * 2 + kind));
      char id[16];
      std::snprintf(id, sizeof id, "%c%05d", fund ? 'F' : 'V', i);
      char text[32];

      InvestorField investor = *ZeroedRecord<InvestorField>();
      Copy(investor.InvestorID, id);
      if (fund) Copy(investor.BrokerID, "8888");
      std::snprintf(text, sizeof text, "a%05d", i);
      Copy(investor.Alias, text);
      std::snprintf(text, sizeof text, "客户%05d", i);
      Copy(investor.InvestorName, text);
      std::snprintf(text, sizeof text, "1390000%04d", i % 10000);
      Copy(investor.Telephone, text);
      book.investors.push_back(investor);

      InvestorMoneyField money = *ZeroedRecord<InvestorMoneyField>();
      Copy(money.AccountID, id);
      if (fund) Copy(money.BrokerID, "8888");
      money.PreBalance = 100000.0 + h % 900000;
      // The margin is 10 to 59 % of PreBalance. For F00000 the hash is 0, which gives PreBalance
      // 100000, margin 10000, position profit -10000, close profit -2500, balance 87500 and
      // available 77500.
      money.CurrMargin = money.PreBalance * (0.1 + (h >> 8) % 50 / 100.0);
      // The cast comes before the subtraction because the hash is unsigned and a result below zero
      // would wrap round to a huge number.
      money.PositionProfit = static_cast<double>((h >> 12) % 20001) - 10000;
      money.CloseProfit = static_cast<double>((h >> 4) % 5001) - 2500;
      money.Commission = (h >> 16) % 500;
      money.FrozenMargin = (h >> 20) % 1000;
      if (i % 7 == 0) money.Deposit = 10000;
      if (i % 11 == 0) money.Withdraw = 5000;
      money.Balance = money.PreBalance + money.PositionProfit + money.CloseProfit - money.Commission;
      money.Available = money.Balance - money.CurrMargin;
      book.money.push_back(money);

      // An odd hash gives the account two positions, an even one a single position.
      for (int held = 0; held <= static_cast<int>(h % 2); ++held) {
        const uint32_t p = Mix(h + static_cast<uint32_t>(held));
        // Fund accounts hold options now and then; operation accounts futures only.
        const int instrument = fund && p % 9 == 0 ? futures + static_cast<int>(p >> 3) % (instruments - futures)
                                                  : static_cast<int>(p >> 3) % futures;
        // Shifting by 3 before the cast keeps the number non-negative as an int, so the remainder
        // is a valid index. F00000 has p = 0 and so holds index 60, the option m2505-C-3000.
        const InstrumentField& on = book.instruments[static_cast<size_t>(instrument)];
        InvestorPositionField position = *ZeroedRecord<InvestorPositionField>();
        Copy(position.InvestorID, id);
        if (fund) Copy(position.BrokerID, "8888");
        Copy(position.ProductID, TextOf(on.ProductID));
        Copy(position.InstrumentID, TextOf(on.InstrumentID));
        position.HedgeFlag = '1';
        position.Direction = (p >> 5) % 2 == 0 ? '0' : '1';
        position.Volume = 1 + static_cast<int32_t>((p >> 7) % 20);
        position.Margin = 10000.0 * position.Volume;
        // Dividing by 12 finds the product of a future: index 25 is m2502, and 25 / 12 = 2 is the
        // entry for m. Options must not take this path, since 60 / 12 = 5 lies past the end of
        // kProducts.
        const double base = on.ProductClass == '2' ? 100 : kProducts[instrument / 12].price;
        position.price = position.priceByVol = base + (p >> 9) % 100;
        // Integer division rounds down, so a position of one lot has no volume of today.
        position.todayvol = position.Volume / 2;
        book.positions.push_back(position);
      }

      AccountStatusField status = *ZeroedRecord<AccountStatusField>();
      Copy(status.InvestorID, id);
      if (fund) Copy(status.BrokerID, "8888");
      status.Status = h % 33 == 0 ? '1' : '0';
      book.statuses.push_back(status);

      AccountGroupField group = *ZeroedRecord<AccountGroupField>();
      Copy(group.InvestorID, id);
      if (fund) Copy(group.BrokerID, "8888");
      // Accounts of both kinds cycle through the same 40 ids and names, G00 having id 1. With
      // 5,000 accounts of a kind that makes 125 members in each batch group.
      group.GroupID = i % 40 + 1;
      std::snprintf(text, sizeof text, "G%02d", i % 40);
      Copy(group.GroupName, text);
      book.groups.push_back(group);

      if (fund) {
        AccountAmountField amount = *ZeroedRecord<AccountAmountField>();
        Copy(amount.AccountID, id);
        Copy(amount.BrokerID, "8888");
        amount.frzamo = h % 3 == 0 ? 1000 : 0;
        amount.oriamo = money.PreBalance;
        amount.shar = static_cast<int32_t>(money.PreBalance / 10);
        book.amounts.push_back(amount);
      } else {
        if (i % 10 == 0) {
          CancelLimitField limit = *ZeroedRecord<CancelLimitField>();
          Copy(limit.AccountID, id);
          limit.Volume = 400;
          book.cancelLimits.push_back(limit);
        }
        RiskValueField value = *ZeroedRecord<RiskValueField>();
        Copy(value.InvestorID, id);
        value.AccountType = '0';
        // Odd accounts have lower lines, so one margin fraction tells on them differently: 0.75 is
        // past 0.7 but short of 0.8.
        value.WarningLine = i % 2 == 0 ? 0.8 : 0.7;
        value.ForceCloseLine = i % 2 == 0 ? 1.0 : 0.9;
        book.riskValues.push_back(value);
      }
    }
  }
  Complete(book);
  return book;
}

// The 5,000 are made for each kind, so the generated book holds 10,000 investors.
Book MakeBook(BookKind kind) { return kind == BookKind::Demo ? LoadDemoBook() : GenerateBook(5000); }

std::string BookKindName(const testing::TestParamInfo<BookKind>& info) {
  // These become part of the test names, so they must differ from each other and hold only
  // letters, digits or underscores.
  return info.param == BookKind::Demo ? "DemoBook" : "GeneratedBook";
}

}  // namespace golden
