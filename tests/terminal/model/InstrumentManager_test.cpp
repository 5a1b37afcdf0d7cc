/*
 * Checks the instrument store: look-ups by id, position and product, the pairing of calls with
 * puts, the linking of options to their underlyings, and the short names read from contract.xml.
 * The fixture gives each test an empty store with a log, and tests call AddCatalogue when they
 * need instruments. Linking runs after the instruments are added, since it finds underlyings by id
 * among them. The last two tests hold the rule that Clear empties the catalogue but keeps the
 * instrument objects, which lets other code and another thread go on using pointers they already
 * have.
 */
#include "InstrumentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentTestSupport.h"
#include "ModelTestSupport.h"
#include "PublicData.h"

namespace {

class InstrumentManagerTest : public ModelFolderTest {
 protected:
  // The base SetUp comes first because the store is handed the log that the base class holds.
  void SetUp() override {
    ModelFolderTest::SetUp();
    m_store = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
  }
  // The store goes before the base class cleans up, as it was given a plain pointer to the log.
  void TearDown() override {
    m_store.reset();
    ModelFolderTest::TearDown();
  }
  // A small catalogue of futures, options and a combination.
  void AddCatalogue() {
    // Eleven instruments; the counts expected in the tests build on that number. PP2409 has its
    // put added before its call, so results in id order differ from the order of adding.
    m_store->AddInstrument(MakeFutures("SR409", "SR", "CZCE"));
    m_store->AddInstrument(MakeOption("SR409C6000", "SR", "CZCE", "SR409", '1', 6000));
    m_store->AddInstrument(MakeOption("SR409P6000", "SR", "CZCE", "SR409", '2', 6000));
    m_store->AddInstrument(MakeFutures("m2409", "m", "DCE"));
    m_store->AddInstrument(MakeOption("m2409-C-3000", "m", "DCE", "m2409", '1', 3000));
    m_store->AddInstrument(MakeOption("m2409-P-3000", "m", "DCE", "m2409", '2', 3000));
    m_store->AddInstrument(MakeFutures("PP2409", "pp", "DCE"));
    m_store->AddInstrument(MakeOption("PP2409-P-8000", "pp", "DCE", "PP2409", '2', 8000));
    m_store->AddInstrument(MakeOption("PP2409-C-8000", "pp", "DCE", "PP2409", '1', 8000));
    m_store->AddInstrument(MakeFutures("cu2409", "cu", "SHFE"));
    m_store->AddInstrument(MakeFutures("SP m2409&m2501", "m", "DCE"));
  }
  // Gives a missing instrument a text of its own, so that "not found" can stand in the tables as
  // an expected value.
  static const char* IdOf(const InstrumentInfo* instrument) {
    return instrument != nullptr ? instrument->InstrumentID : "(none)";
  }

  // Declared before m_store, which is given its address, and therefore destroyed after it.
  PublicData m_publicData;
  std::unique_ptr<InstrumentManager> m_store;
};

// The twin is found by changing one letter of the id and looking the result up. SR409P6000 becomes
// SR409C6000 for the call, while asking for the put of a put returns the option itself. SR409P7000
// finds nothing because neither it nor SR409C7000 is in the store.
TEST_F(InstrumentManagerTest, TwinOptions) {
  AddCatalogue();
  struct Case {
    const char* id;
    const char* call;  // FindCallOf
    const char* put;   // FindPutOf
  } cases[] = {
      {"SR409P6000", "SR409C6000", "SR409P6000"},
      {"SR409C6000", "SR409C6000", "SR409P6000"},
      {"m2409-P-3000", "m2409-C-3000", "m2409-P-3000"},
      {"m2409-C-3000", "m2409-C-3000", "m2409-P-3000"},
      // Two P's: only the last one changes.
      {"PP2409-P-8000", "PP2409-C-8000", "PP2409-P-8000"},
      // No such letter: the id finds itself.
      {"m2409", "m2409", "m2409"},
      {"SR409P7000", "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(IdOf(m_store->FindCallOf(c.id)), c.call) << c.id;
    EXPECT_STREQ(IdOf(m_store->FindPutOf(c.id)), c.put) << c.id;
  }
  EXPECT_EQ(m_store->FindCallOf(nullptr), nullptr);
}

TEST_F(InstrumentManagerTest, LookUpsByIdAndOrder) {
  AddCatalogue();
  InstrumentInfo* first = MakeFutures("ab2409", "ab", "DCE");
  InstrumentInfo* upper = MakeFutures("AB2409", "ab", "DCE");
  InstrumentInfo* duplicate = MakeFutures("ab2409", "ab", "DCE");
  m_store->AddInstrument(first);
  m_store->AddInstrument(upper);
  m_store->AddInstrument(duplicate);

  // 11 from the catalogue and 3 added here. Positions run from 0 to 13 in the order of adding, and
  // a position outside that range gives null.
  EXPECT_EQ(m_store->GetCount(), 14);  // the duplicate counts
  EXPECT_EQ(m_store->GetAt(13), duplicate);
  EXPECT_EQ(m_store->GetAt(14), nullptr);
  EXPECT_EQ(m_store->GetAt(-1), nullptr);
  // With two instruments of one id the first added wins; the second can be reached only by its
  // position.
  EXPECT_EQ(m_store->FindInstrument("ab2409"), first);
  EXPECT_EQ(m_store->FindInstrument("AB2409"), upper);
  EXPECT_EQ(m_store->FindInstrument("Ab2409"), nullptr);
  EXPECT_EQ(m_store->FindInstrument(nullptr), nullptr);

  struct NoCase {
    const char* id;
    const char* found;
  } noCase[] = {{"Ab2409", "AB2409"},  // the first in id order: upper case sorts first
                {"sr409c6000", "SR409C6000"},
                {"CU2409", "cu2409"},
                {"cu2410", "(none)"}};
  for (const NoCase& c : noCase) EXPECT_STREQ(IdOf(m_store->FindInstrumentNoCase(c.id)), c.found) << c.id;

  std::vector<InstrumentInfo*> all{nullptr};  // appended to
  m_store->GetAllInstruments(all);
  // The null already in the vector and 13 different ids: the 14 instruments less the duplicate.
  ASSERT_EQ(all.size(), 14u);  // one per id
  EXPECT_EQ(all[0], nullptr);
  std::vector<std::string> ids;
  for (size_t i = 1; i < all.size(); ++i) ids.push_back(all[i]->InstrumentID);
  // Ids sort by character code, so upper case comes before lower case, and a futures comes before
  // its options because its id is the start of theirs.
  EXPECT_EQ(ids, (std::vector<std::string>{"AB2409", "PP2409", "PP2409-C-8000", "PP2409-P-8000", "SP m2409&m2501",
                                           "SR409", "SR409C6000", "SR409P6000", "ab2409", "cu2409", "m2409",
                                           "m2409-C-3000", "m2409-P-3000"}));
}

// The exchange look-up and HasProduct need the exact case, while FindFuturesProduct ignores it and
// returns the spelling the store holds: "sr" has no exchange but gives "SR".
TEST_F(InstrumentManagerTest, ProductsAndTheirExchanges) {
  AddCatalogue();
  // A later instrument of a known product does not change its exchange.
  m_store->AddInstrument(MakeFutures("m2501", "m", "XDCE"));
  struct Case {
    const char* product;
    const char* exchange;
    const char* futuresProduct;
  } cases[] = {
      {"m", "DCE", "m"},      {"SR", "CZCE", "SR"}, {"sr", nullptr, "SR"},
      {"cu", "SHFE", "cu"},   {"CU", nullptr, "cu"}, {"pp", "DCE", "pp"},
      {"zn", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    const char* exchange = m_store->GetExchangeOfProduct(c.product);
    EXPECT_STREQ(exchange != nullptr ? exchange : "(none)", c.exchange != nullptr ? c.exchange : "(none)");
    EXPECT_EQ(m_store->HasProduct(c.product), c.exchange != nullptr);
    const char* futures = m_store->FindFuturesProduct(c.product);
    EXPECT_STREQ(futures != nullptr ? futures : "(none)", c.futuresProduct != nullptr ? c.futuresProduct : "(none)");
  }
  // Only futures count: a product of options alone has none.
  m_store->AddInstrument(MakeOption("IO2409-C-3500", "IO", "CFFEX", "IF2409", '1', 3500));
  EXPECT_EQ(m_store->FindFuturesProduct("IO"), nullptr);
  EXPECT_TRUE(m_store->HasProduct("IO"));
  // Every unknown product is logged, each time it is asked for.
  EXPECT_EQ(m_store->GetExchangeOfProduct("zn"), nullptr);
  // Once from the table and once from the line above. HasProduct was also asked for "zn" and adds
  // no line of its own.
  EXPECT_EQ(LogCount("<Error> no find exchange [zn]\n"), 2);
  EXPECT_EQ(LogCount("<Error> no find exchange [sr]\n"), 1);
}

TEST_F(InstrumentManagerTest, OptionsAreLinkedToTheirUnderlyings) {
  AddCatalogue();
  m_store->AddInstrument(MakeOption("IO2409-C-3500", "IO", "CFFEX", "IF2409", '1', 3500));
  // The result counts the instruments in the store, not the links made: 11 from the catalogue and
  // the IO option, although only six options find their underlying.
  EXPECT_EQ(m_store->LinkOptionUnderlyings(), 12);
  struct Case {
    const char* id;
    const char* underlying;
  } cases[] = {{"SR409C6000", "SR409"},   {"SR409P6000", "SR409"}, {"m2409-C-3000", "m2409"},
               {"PP2409-P-8000", "PP2409"}, {"m2409", "(none)"},  {"IO2409-C-3500", "(none)"}};
  for (const Case& c : cases) {
    InstrumentInfo* instrument = m_store->FindInstrument(c.id);
    ASSERT_NE(instrument, nullptr) << c.id;
    EXPECT_STREQ(IdOf(instrument->Underlying), c.underlying) << c.id;
  }
  // The link is the stored object itself, not a copy, so an option sees its underlying's current
  // prices.
  EXPECT_EQ(m_store->FindInstrument("m2409-C-3000")->Underlying, m_store->FindInstrument("m2409"));
  EXPECT_EQ(LogCount("<Error> no find Target instrument of OP [IO2409-C-3500][IF2409]\n"), 1);
  EXPECT_EQ(LogCount("no find Target"), 1);
}

// contract.xml as a desk has it: GBK short names, attributes in any order.
const char kContractXml[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
    "<Root>\n"
    "  <Products>\n"
    "    <Product ExchangeID=\"DCE\" ProductID=\"m\" ShortName=\"豆粕\"/>\n"
    "    <Product ShortName=\"豆一\" ProductID=\"a\" ExchangeID=\"dce\"/>\n"
    "    <Product ExchangeID=\"SSE\" ProductID=\"510050\" ShortName=\"50ETF\"/>\n"
    "    <Product ExchangeID=\"DCE\" ProductID=\"m\" ShortName=\"second\"/>\n"
    "    <Product ExchangeID=\"SHFE\" ProductID=\"cu\"/>\n"
    "    <Item ExchangeID=\"SHFE\" ProductID=\"al\" ShortName=\"铝\"/>\n"
    "    <Product ExchangeID=\"GFEX\" ProductID=\"si\" ShortName=\"工业硅\"></Product>\n"
    "    <Product ExchangeID=\"CZCE\" ProductID=\"LONGPRODUCT1234\" ShortName=\"长\"/>\n"
    "  </Products>\n"
    "  <Products><Product ExchangeID=\"INE\" ProductID=\"sc\" ShortName=\"原油\"/></Products>\n"
    "</Root>\n";

// A short name is looked up by exchange and product together. Without an entry for the pair the
// product id itself comes back, so a caller has a text to show in either case.
TEST_F(InstrumentManagerTest, ShortNamesFromContractXml) {
  Write("contract.xml", kContractXml);
  m_store->LoadContractXml();
  struct Case {
    const char* exchange;
    const char* product;
    const char* shortName;
  } cases[] = {
      {"DCE", "m", "豆粕"},      // the first entry of a key wins
      {"dce", "a", "豆一"},      // the exchange's case is part of the key
      {"DCE", "a", "a"},
      {"SSE", "510050", "510050"},  // not one of the six exchanges
      {"SHFE", "cu", "cu"},      // no short name given
      {"SHFE", "al", "铝"},      // every following sibling element counts
      {"GFEX", "si", "工业硅"},
      {"INE", "sc", "sc"},       // only the first Products element is read
      // Keys are stored cut to 28 characters but looked up cut to 19.
      {"CZCE", "LONGPRODUCT1234", "LONGPRODUCT1234"},
      {"CZCE", "SR", "SR"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(m_store->GetProductShortName(c.exchange, c.product), c.shortName) << c.exchange << "+" << c.product;
  }
}

TEST_F(InstrumentManagerTest, AMissingOrBrokenContractXmlLeavesProductIds) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
    const char* printed;
  } cases[] = {
      {"missing", nullptr, "Fail to load contract.xml fail!\n"},
      {"broken", "<Root><Products><Product ExchangeID=\"DCE\" ProductID=\"m\" ShortName=", "Fail to load contract.xml fail!\n"},
      {"other root", "<Top><Products><Product ExchangeID=\"DCE\" ProductID=\"m\" ShortName=\"x\"/></Products></Top>", ""},
  };
  // The missing and the broken file print the same message. A well-formed file with another root
  // prints nothing, yet gives no names either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the file of the previous case; removing one that does not exist is no error.
    std::filesystem::remove(At("contract.xml"));
    if (c.content != nullptr) Write("contract.xml", c.content);
    // A new store for each case, so that no name can be left over from an earlier load.
    InstrumentManager store(nullptr, m_log.get(), &m_publicData);
    testing::internal::CaptureStdout();
    store.LoadContractXml();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_STREQ(store.GetProductShortName("DCE", "m"), "m");
  }
}

TEST_F(InstrumentManagerTest, ClearEmptiesTheCatalogueButKeepsProductsAndObjects) {
  AddCatalogue();
  Write("contract.xml", kContractXml);
  m_store->LoadContractXml();
  // Stands for a pointer that other code keeps across a Clear. The price set on it shows
  // afterwards that the object was neither freed nor reset.
  InstrumentInfo* held = m_store->FindInstrument("m2409");
  held->SetMarketPrices(3001, 0, 0, 0, 0, 0);
  EXPECT_TRUE(m_store->Clear());
  EXPECT_EQ(m_store->GetCount(), 0);
  EXPECT_EQ(m_store->FindInstrument("m2409"), nullptr);
  std::vector<InstrumentInfo*> all;
  m_store->GetAllInstruments(all);
  EXPECT_TRUE(all.empty());
  EXPECT_STREQ(m_store->GetExchangeOfProduct("m"), "DCE");
  EXPECT_STREQ(m_store->GetProductShortName("DCE", "m"), "豆粕");
  // What a position holds is still a whole instrument (the sanitizer build would catch a freed one).
  EXPECT_STREQ(held->InstrumentID, "m2409");
  EXPECT_EQ(held->GetLastPrice(), 3001);
  // Clearing a store that is already empty succeeds as well.
  EXPECT_TRUE(m_store->Clear());
}

// A reconnection clears and refills the catalogue on the user-interface
// thread while the data manager thread keeps looking instruments up: every
// look-up finds the instrument asked for or nothing, never another slot.
TEST_F(InstrumentManagerTest, LookUpsFromAnotherThreadDuringReloadsFindTheRightInstrumentOrNone) {
  constexpr int kInstruments = 300;
  std::vector<std::string> ids;
  for (int i = 0; i < kInstruments; ++i) ids.push_back(std::string("c").append(std::to_string(2400 + i)));
  // Refills the store with the same 301 ids each time: c2400 to c2699 and one option. The futures
  // go in first, so c2400 is there when the option is linked.
  auto load = [&] {
    for (const std::string& id : ids) m_store->AddInstrument(MakeFutures(id.c_str(), "c", "DCE"));
    m_store->AddInstrument(MakeOption("c2400-C-1", "c", "DCE", "c2400", '1', 1));
    m_store->LinkOptionUnderlyings();
  };
  load();
  const InstrumentInfo* first = m_store->FindInstrument("c2400");

  std::atomic<bool> stop{false};
  std::atomic<long> lookUps{0};
  std::atomic<long> wrong{0};
  std::thread reader([&] {
    for (size_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      const std::string& id = ids[n % ids.size()];
      const InstrumentInfo* found = m_store->FindInstrument(id.c_str());
      // Null is a fair answer while the store is being refilled. The id can be read after the
      // look-up returns because Clear keeps the objects alive.
      if (found != nullptr && id != found->InstrumentID) ++wrong;
      // The position may be empty or already refilled at this moment, so only the leading 'c'
      // shared by all the ids is checked.
      const InstrumentInfo* any = m_store->GetAt(static_cast<int>(n % kInstruments));
      if (any != nullptr && any->InstrumentID[0] != 'c') ++wrong;
      // The count may be anything from 0 to 301 during a reload, but never more, which would mean
      // old entries had survived the Clear.
      if (m_store->GetCount() > kInstruments + 1) ++wrong;
      ++lookUps;
    }
  });
  const long readsBefore = 20000;
  // Runs at least 40 reloads and goes on until the reader has done 20000 rounds, so the two
  // threads overlap even if the reader starts late.
  for (int round = 0; round < 40 || lookUps.load() < readsBefore; ++round) {
    EXPECT_TRUE(m_store->Clear());
    load();
  }
  // Has to come before the join, as the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(lookUps.load(), 0);
  EXPECT_EQ(m_store->GetCount(), kInstruments + 1);
  // Each reload passes in newly made instruments, yet the id still leads to the object from the
  // first load, so pointers held elsewhere and the catalogue stay in step.
  EXPECT_EQ(m_store->FindInstrument("c2400"), first) << "the kept object comes back after every reload";
}

}  // namespace
