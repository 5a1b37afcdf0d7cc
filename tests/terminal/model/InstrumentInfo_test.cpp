/*
 * Checks a single instrument object on its own: its starting values, the answers it works out from
 * loaded fields, its setters and getters, and the copy from a server record. The tests set fields
 * directly or go through FillFromInstrumentField, then read back what the object reports.
 * ServerRecord builds the full record shared by the two filling tests, the second of which blanks
 * parts of it to reach the defaults. One test runs a writer thread against a reader to hold the
 * locking rule for quotes.
 */
#include "InstrumentInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KVMonitorTradingRecords.h"

namespace {

TEST(InstrumentInfo, StartsZeroButTrading) {
  InstrumentInfo instrument;
  EXPECT_EQ(instrument.IsTrading, 1);
  EXPECT_STREQ(instrument.InstrumentID, "");
  EXPECT_EQ(instrument.Underlying, nullptr);
  EXPECT_EQ(instrument.VolumeMultiple, 0);
  EXPECT_EQ(instrument.GetLastPrice(), 0);
  EXPECT_EQ(instrument.GetDelta(), 0);
}

// PriceTick has to be set before CompleteLoadedFields, which works the format out from it. The
// format has just enough decimals to show the tick: 0.05 takes two, 10 none, and 2.5 one although
// it is above 1. A tick of 0 gives whole numbers.
TEST(InstrumentInfo, PriceFormatFollowsTheTick) {
  struct Case {
    double tick;
    const char* format;
  } cases[] = {{0.2, "%.1f"},  {1, "%.0f"},       {0.05, "%.2f"}, {10, "%.0f"},
               {0.5, "%.1f"},  {0.001, "%.3f"},   {0.0001, "%.4f"}, {2.5, "%.1f"},
               {0.02, "%.2f"}, {0, "%.0f"}};
  for (const Case& c : cases) {
    InstrumentInfo instrument;
    instrument.PriceTick = c.tick;
    instrument.CompleteLoadedFields();
    EXPECT_STREQ(instrument.PriceFormat, c.format) << c.tick;
  }
}

// Three type codes count as options. '3' and an unset type are neither option nor futures, so one
// answer cannot be had by negating the other.
TEST(InstrumentInfo, KindsAndCombinations) {
  struct KindCase {
    char type;
    bool option;
    bool futures;
  } kinds[] = {{'1', false, true}, {'2', true, false}, {'e', true, false}, {'6', true, false},
               {'3', false, false}, {'\0', false, false}};
  for (const KindCase& c : kinds) {
    InstrumentInfo instrument;
    instrument.InstrumentType = c.type;
    EXPECT_EQ(instrument.IsOption(), c.option) << c.type;
    EXPECT_EQ(instrument.IsFutures(), c.futures) << c.type;
  }
  // IsPut goes by the side alone: no InstrumentType is set here, and '2' is still a put.
  InstrumentInfo put;
  put.OPDirect = '2';
  EXPECT_TRUE(put.IsPut());
  put.OPDirect = '1';
  EXPECT_FALSE(put.IsPut());

  // A combination needs one of the prefixes SP, SPD or IPS in upper case, a space after it, and an
  // '&' further on. "SPm2409&m2501" lacks the space and "SP a b" the '&', so both are refused.
  struct CombinationCase {
    const char* id;
    bool combination;
  } ids[] = {{"SP m2409&m2501", true},     {"SPD m2409&m2501", true}, {"IPS cu2409&cu2410", true},
             {"SP", false},                {"SPm2409&m2501", false},  {"SP a b", false},
             {"sp m2409&m2501", false},    {"IP cu2409&cu2410", false}, {"m2409 m2501", false}};
  for (const CombinationCase& c : ids) {
    InstrumentInfo instrument;
    std::strcpy(instrument.InstrumentID, c.id);
    EXPECT_EQ(instrument.IsCombination(), c.combination) << c.id;
  }
}

TEST(InstrumentInfo, QuotePricesLandInTheirOwnFields) {
  InstrumentInfo instrument;
  // Six different values, so that two prices stored in each other's place would show.
  instrument.SetMarketPrices(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(instrument.GetLastPrice(), 1);
  EXPECT_EQ(instrument.GetPreClosePrice(), 2);
  EXPECT_EQ(instrument.GetPreSettlementPrice(), 3);
  EXPECT_EQ(instrument.GetOpenPrice(), 4);
  EXPECT_EQ(instrument.GetUpperLimitPrice(), 5);
  EXPECT_EQ(instrument.GetLowerLimitPrice(), 6);
  instrument.SetDelta(0.5);
  instrument.SetGamma(0.01);
  instrument.SetTheta(-2);
  instrument.SetVega(7);
  EXPECT_EQ(instrument.GetDelta(), 0.5);
  EXPECT_EQ(instrument.GetGamma(), 0.01);
  EXPECT_EQ(instrument.GetTheta(), -2);
  EXPECT_EQ(instrument.GetVega(), 7);
}

// A reader on another thread (the data manager) while quotes arrive: each
// quote's six prices are written in one locked section, so a reader that takes
// the lock itself sees them all from one quote.
TEST(InstrumentInfo, AReaderUnderTheLockSeesOneQuoteWhole) {
  InstrumentInfo instrument;
  std::thread writer([&] {
    for (int i = 1; i <= 20000; ++i) {
      const double p = i;
      instrument.SetMarketPrices(p, p, p, p, p, p);
    }
  });
  int torn = 0;
  for (int i = 0; i < 20000; ++i) {
    // The fields are read directly inside one locked section, because a new quote could arrive
    // between separate getter calls. Before the first quote all the prices are 0, which also
    // compares equal.
    instrument.Lock.Lock();
    const double last = instrument.LastPrice;
    if (instrument.LowerLimitPrice != last || instrument.OpenPrice != last) ++torn;
    instrument.Lock.Unlock();
    (void)instrument.GetVega();
  }
  // The last quote is certain to be in place only once the writer has ended, so the check for
  // 20000 comes after the join.
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(instrument.GetLowerLimitPrice(), 20000);
}

InstrumentField ServerRecord() {
  InstrumentField field;
  std::memset(&field, 0, sizeof field);
  std::strcpy(field.InstrumentID, "m2409-C-3000");
  std::strcpy(field.ExchangeID, "DCE");
  std::strcpy(field.InstrumentName, "豆粕2409购3000");
  std::strcpy(field.ProductID, "m_o");
  field.ProductClass = '2';
  field.VolumeMultiple = 10;
  field.PriceTick = 0.5;
  std::strcpy(field.ExpireDate, "20240807");
  std::strcpy(field.StartDelivDate, "20240808");
  std::strcpy(field.EndDelivDate, "20240815");
  // Differs from the 1 a new instrument starts with, so the test can tell that the value was
  // copied.
  field.IsTrading = 0;
  std::strcpy(field.UnderlyingInstrID, "wrong");  // CTP's field, not the one the terminal uses
  // A decoy like the underlying above: the strike that must arrive is the 3000 in StrickPrice.
  field.StrikePrice = 1;
  std::strcpy(field.UnderlyinginstrID, "m2409");
  field.StrickPrice = 3000;
  field.OPDirect = '1';
  return field;
}

TEST(InstrumentInfo, FilledFromTheServersRecord) {
  InstrumentInfo option;
  option.FillFromInstrumentField(ServerRecord());
  EXPECT_STREQ(option.InstrumentID, "m2409-C-3000");
  EXPECT_STREQ(option.InstrumentName, "豆粕2409购3000");
  EXPECT_STREQ(option.ExchangeID, "DCE");
  EXPECT_STREQ(option.ProductID, "m_o");
  EXPECT_EQ(option.ProductClass, '2');
  EXPECT_EQ(option.InstrumentType, '2');
  EXPECT_TRUE(option.IsOption());
  EXPECT_EQ(option.VolumeMultiple, 10);
  EXPECT_EQ(option.PriceTick, 0.5);
  EXPECT_STREQ(option.PriceFormat, "%.1f");
  EXPECT_EQ(option.ExpireDate, 20240807);
  EXPECT_EQ(option.StartDeliveryDate, 20240808);
  EXPECT_EQ(option.EndDeliveryDate, 20240815);
  EXPECT_EQ(option.IsTrading, 0);
  EXPECT_EQ(option.StrikePrice, 3000);
  EXPECT_EQ(option.OPDirect, '1');
  EXPECT_STREQ(option.UnderlyingInstrID, "m2409");
}

// A zero class becomes '1', which makes the instrument a futures, and a zero side becomes '5',
// neither call nor put. Empty delivery dates both take the expiry date, 20240807. Unterminated
// texts must be cut to a length and closed, not read on into the next field.
TEST(InstrumentInfo, ARecordWithoutClassSideOrDeliveryDatesGetsTheDefaults) {
  InstrumentField field = ServerRecord();
  field.ProductClass = 0;
  field.OPDirect = 0;
  std::memset(field.StartDelivDate, 0, sizeof field.StartDelivDate);
  std::memset(field.EndDelivDate, 0, sizeof field.EndDelivDate);
  // Ids and names that fill their whole field, without a terminating NUL.
  std::memset(field.InstrumentID, 'A', sizeof field.InstrumentID);
  std::memset(field.InstrumentName, 'N', sizeof field.InstrumentName);
  InstrumentInfo instrument;
  instrument.FillFromInstrumentField(field);
  EXPECT_EQ(instrument.ProductClass, '1');
  EXPECT_EQ(instrument.InstrumentType, '1');
  EXPECT_TRUE(instrument.IsFutures());
  EXPECT_EQ(instrument.OPDirect, '5');
  EXPECT_EQ(instrument.StartDeliveryDate, 20240807);
  EXPECT_EQ(instrument.EndDeliveryDate, 20240807);
  EXPECT_EQ(std::string(instrument.InstrumentID), std::string(31, 'A'));
  EXPECT_EQ(std::string(instrument.InstrumentName), std::string(20, 'N'));
}

}  // namespace
