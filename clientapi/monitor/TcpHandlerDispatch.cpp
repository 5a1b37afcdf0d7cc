// TcpHandler::HandleMessage: every received message with a body becomes one
// or more callbacks, by the rule of its message id.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "CHeartBeat.h"
#include "InsUnZipCache.h"
#include "KVClientLog.h"
#include "KVMoniterClient.h"
#include "Kelvo_KernelDebug.h"
#include "TcpHandler.h"

namespace {

// R is the size of the callback's record, E the 88 bytes of an error block and L the body length.
// With R = 200, for instance, L = 288 means a record followed by an error block. Run has one case
// per rule.
enum class Rule : uint8_t {
  Plain,           // record = body; error block at body + R when L = R + E
  PlainErrorOnly,  // as Plain, and L = E is an error block alone
  Tolerant,        // records that grew between server versions
  SizedCopy,       // a copy of R bytes from a body of R or the old size
  Push,            // the body itself
  Position,        // Plain or Push, and the position line
  Text,            // the generic answer: a text and the request id
  OrderPush,       // order and trade pushes: R or the old size
  AllOrder,        // all-order push: always a copy, logged field by field
  AllTrade,        // all-trade push: likewise
  GroupMoney,      // group-money push: newer and older sizes noted
  Zip,             // compressed money or group-money push
  Login,           // the login answer
  Instrument,      // an instrument answer
  Ignored,         // in the table, no callback
};

using Invoker = void (*)(CKVMonitorClientSpi* spi, void* record, RspInfoField* info, const KelvoPduHeader& header);

// Takes a callback's member pointer type apart into its record type and argument list. The primary
// template has no definition, so a callback with another signature stops the build.
template <class T>
struct CallbackForm;
template <class Rec>
struct CallbackForm<void (CKVMonitorClientSpi::*)(Rec*, RspInfoField*, int, bool)> {
  using Record = Rec;
  static constexpr int Kind = 0;  // answer
};
template <class Rec>
struct CallbackForm<void (CKVMonitorClientSpi::*)(Rec*, RspInfoField*, int)> {
  using Record = Rec;
  static constexpr int Kind = 1;  // short answer
};
template <class Rec>
struct CallbackForm<void (CKVMonitorClientSpi::*)(Rec*)> {
  using Record = Rec;
  static constexpr int Kind = 2;  // push
};

// One instance per callback, all with the signature of Invoker, so that one table can hold calls
// to functions of different types. The record arrives untyped and is cast to the callback's own
// type: the caller must pass R readable bytes or null, and null stays null.
template <auto Callback>
void Invoke(CKVMonitorClientSpi* spi, void* record, RspInfoField* info, const KelvoPduHeader& header) {
  using Form = CallbackForm<decltype(Callback)>;
  using Rec = typename Form::Record;
  // Chosen at compile time, since a call with the wrong number of arguments for this callback
  // would not compile.
  if constexpr (Form::Kind == 0) {
    (spi->*Callback)(static_cast<Rec*>(record), info, static_cast<int>(header.requestId), header.isLast != 0);
  } else if constexpr (Form::Kind == 1) {
    (spi->*Callback)(static_cast<Rec*>(record), info, static_cast<int>(header.requestId));
  } else {
    (spi->*Callback)(static_cast<Rec*>(record));
  }
}

// Takes R from the callback's own parameter type, so a record that gains fields changes its table
// entry by itself. The old sizes in the table are literals and do not follow.
template <auto Callback>
constexpr uint32_t RecordSize() {
  return sizeof(typename CallbackForm<decltype(Callback)>::Record);
}

// What other means depends on the rule, so a row moved to another rule needs its value checked. A
// null log leaves out the trace line of Run, but Position, OrderPush and Zip print log themselves
// and need one. A null call is allowed only where the rule's routine does not reach Call, as with
// Text.
struct Entry {
  uint32_t id;
  Rule rule;
  uint32_t size;   // R
  uint32_t other;  // old size (sized copy, order pushes), test offset (tolerant)
  bool testInt;    // tolerant: the test field is an int, not a text
  bool errorOnly;  // tolerant: L = E is an error block alone
  const char* log;
  Invoker call;
  const char* newer = nullptr;  // tolerant texts
  const char* older = nullptr;
  const char* between = nullptr;
};

// Expands to two arguments, the record size and the invoker, so both come from one callback name
// and cannot disagree.
#define KV_CALL(name) RecordSize<&CKVMonitorClientSpi::name>(), &Invoke<&CKVMonitorClientSpi::name>

// Leaves the three tolerant texts null, so it does not suit Rule::Tolerant, whose routine uses
// them as format strings.
constexpr Entry Make(uint32_t id, Rule rule, uint32_t size, Invoker call, const char* log, uint32_t other = 0) {
  return Entry{id, rule, size, other, false, false, log, call};
}

// The offset goes into other and counts from the start of the body. The newer and older texts take
// two ints and between takes four, to match the calls in Tolerant.
constexpr Entry MakeTolerant(uint32_t id, uint32_t size, Invoker call, const char* log, uint32_t offset, bool testInt,
                             bool errorOnly, const char* newer, const char* older, const char* between) {
  return Entry{id, Rule::Tolerant, size, offset, testInt, errorOnly, log, call, newer, older, between};
}

// Sorted by message id.
constexpr Entry kTable[] = {
    Make(0x00040018, Rule::Push, KV_CALL(OnReqCheckOrder), "OnReqCheckOrder"),
    Make(0x0004002D, Rule::Push, KV_CALL(OnReqCheckConditionOrder), "OnReqCheckConditionOrder"),
    Make(0x00040049, Rule::Text, 0, nullptr, nullptr),
    Make(0x20040001, Rule::PlainErrorOnly, KV_CALL(OnRspQryInvestorMoney), "OnRspQryInvestorMoney"),
    Make(0x20040002, Rule::Position, KV_CALL(OnRspQryInvestorPosition), "OnRspQryInvestorPosition"),
    Make(0x20040003, Rule::Plain, KV_CALL(OnRspQryCancelTimes), "OnRspQryCancelTimes"),
    Make(0x20040004, Rule::Plain, KV_CALL(OnRspQryCancelLimit), "OnRspQryCancelLimit"),
    Make(0x20040005, Rule::Plain, KV_CALL(OnRspQryPositionLimit), "OnRspQryPositionLimit"),
    Make(0x20040006, Rule::Instrument, KV_CALL(OnRspQryInstrument), "do_write_ins_cache"),
    Make(0x20040007, Rule::Plain, KV_CALL(OnRspQryInvestor), "OnRspQryInvestor"),
    Make(0x20040008, Rule::Plain, KV_CALL(OnRspOffsetOrder), "OnRspOffsetOrder"),
    Make(0x20040009, Rule::Login, KV_CALL(OnRspUserLogin), nullptr),
    Make(0x2004000A, Rule::Plain, KV_CALL(OnRspQryMonitorAccounts), "OnRspQryMonitorAccounts"),
    Make(0x2004000B, Rule::Plain, KV_CALL(OnRspUserLogout), "OnRspUserLogout"),
    Make(0x2004000C, Rule::Plain, KV_CALL(OnRspQryAccountGlobleConfig), "OnRspQryAccountGlobleConfig"),
    MakeTolerant(0x2004000D, KV_CALL(OnRspQryOrder), "OnRspQryOrder", 24, false, true,
                 "[TcpHandler] - OnRspQryOrder,New server,old api [%d][%d]",
                 "[TcpHandler] - OnRspQryOrder,old server,new api [%d][%d]",
                 "[TcpHandler] - OnRspQryOrder, [%d][%d][%d][%d]"),
    Make(0x2004000E, Rule::SizedCopy, KV_CALL(OnRspOrderInsert), "OnRspOrderInsert", 560),
    Make(0x2004000F, Rule::Plain, KV_CALL(OnRspOrderAction), "OnRspOrderAction"),
    Make(0x20040010, Rule::Plain, KV_CALL(OnRspQryInvestorPositionDetail), "OnRspQryInvestorPositionDetail"),
    Make(0x20040011, Rule::Plain, KV_CALL(OnRspQryMonitorMsg), "OnRspQryMonitorMsg"),
    MakeTolerant(0x20040012, KV_CALL(OnRspQryTrade), "OnRspQryTrade", 24, false, true,
                 "[TcpHandler] - OnRspQryTrade,New server,old api [%d][%d]",
                 "[TcpHandler] - OnRspQryTrade,old server,new api [%d][%d]",
                 "[TcpHandler] - OnRspQryTrade, [%d][%d][%d][%d]"),
    MakeTolerant(0x20040013, KV_CALL(OnRspQryAccountGroup), "OnRspQryAccountGroup", 0, false, false,
                 "[Monitor] - QryAccountGroup,New server,old api [%d][%d]",
                 "[Monitor] - QryAccountGroup,old server,new api [%d][%d]",
                 "[Monitor] - QryAccountGroup, [%d][%d][%d][%d]"),
    Make(0x20040014, Rule::Plain, KV_CALL(OnRspQryAccountStatus), "OnRspQryAccountStatus"),
    Make(0x20040015, Rule::Plain, KV_CALL(OnRspUpdAccountStatus), "OnRspUpdAccountStatus"),
    Make(0x20040016, Rule::Plain, KV_CALL(OnRspQryAccountAmount), "OnRspQryAccountAmount"),
    Make(0x20040019, Rule::Plain, KV_CALL(OnRspQryCheckOrder), "OnRspQryCheckOrder"),
    Make(0x2004001A, Rule::Plain, KV_CALL(OnRspQryRiskValue), "OnRspQryRiskValue"),
    Make(0x2004001B, Rule::Plain, KV_CALL(OnRspQryNetValue2RiskPlan), "OnRspQryNetValue2RiskPlan"),
    Make(0x2004001C, Rule::Plain, KV_CALL(OnRspQryAllRiskPlan), "OnRspQryAllRiskPlan"),
    Make(0x2004001D, Rule::Plain, KV_CALL(OnRspQryCurrentRiskPlan), "OnRspQryCurrentRiskPlan"),
    MakeTolerant(0x2004001E, KV_CALL(OnRspQryRiskPlan), "OnRspQryRiskPlan", 0, true, false,
                 "[Monitor] - QryRiskPlan,New server,old api [%d][%d]",
                 "[Monitor] - QryRiskPlan,old server,new api [%d][%d]", "[Monitor] - QryRiskPlan, [%d][%d][%d][%d]"),
    Make(0x2004001F, Rule::Plain, KV_CALL(OnRspQryPoolInfo), "OnRspQryPoolInfo"),
    Make(0x20040020, Rule::Plain, KV_CALL(OnRspTradingAccountPasswordUpdate), "OnRspTradingAccountPasswordUpdate"),
    MakeTolerant(0x20040021, KV_CALL(OnRspQryUnTradeOrder), "OnRspQryUnTradeOrder", 24, false, true,
                 "[TcpHandler] - OnRspQryUnTradeOrder,New server,old api [%d][%d]",
                 "[TcpHandler] - OnRspQryUnTradeOrder,old server,new api [%d][%d]",
                 "[TcpHandler] - OnRspQryUnTradeOrder, [%d][%d][%d][%d]"),
    Make(0x20040022, Rule::Plain, KV_CALL(OnRspQryRealBrokerInfo), "OnRspQryRealBrokerInfo"),
    Make(0x20040023, Rule::Plain, KV_CALL(OnRspOptvaluationmodel), "OnRspOptvaluationmodel"),
    Make(0x20040024, Rule::Plain, KV_CALL(OnRspQryExecOrder), nullptr),
    Make(0x20040025, Rule::Plain, KV_CALL(OnRspQryProductLimitForbid), "OnRspQryProductLimitForbid"),
    Make(0x20040026, Rule::Plain, KV_CALL(OnRspQryInvestorPositionStock), "OnRspQryInvestorPositionStock"),
    Make(0x20040027, Rule::Plain, KV_CALL(OnRspQryRateInfo), "OnRspQryRateInfo"),
    Make(0x20040028, Rule::Plain, KV_CALL(OnRspQryHkMiniPirice), "OnRspQryHkMiniPirice"),
    Make(0x20040029, Rule::Plain, KV_CALL(OnRspQryGroupAssetUnit), "OnRspQryGroupAssetUnit"),
    Make(0x2004002A, Rule::Plain, KV_CALL(OnRspQryMultInstrument), "OnRspQryMultInstrument"),
    Make(0x2004002B, Rule::Instrument, KV_CALL(OnRspQryInstrument), "OnRstQryInstrument_Zip"),
    Make(0x2004002E, Rule::Plain, KV_CALL(OnRspQryCheckConditionOrder), "OnRspQryCheckConditionOrder"),
    Make(0x20040030, Rule::Plain, KV_CALL(OnRspQryStockPoolInfo), "OnRspQryStockPoolInfo"),
    Make(0x20040031, Rule::Plain, KV_CALL(OnRspSubInvestorPosLimit), nullptr),
    Make(0x20040032, Rule::Plain, KV_CALL(OnRspSubInvestorTradeLimit), nullptr),
    Make(0x20040033, Rule::Plain, KV_CALL(OnRspTryRiskMargin), nullptr),
    Make(0x20040034, Rule::Plain, KV_CALL(OnRspTryRiskPosition), nullptr),
    Make(0x20040041, Rule::Plain, KV_CALL(OnRspQrySelfTrade), nullptr),
    Make(0x20040043, Rule::Plain, KV_CALL(OnRspQryServerInfo), nullptr),
    Make(0x20040044, Rule::SizedCopy, KV_CALL(OnRspQryOrderEx), nullptr, 680),
    Make(0x20040045, Rule::SizedCopy, KV_CALL(OnRspQryUnTradeOrderEx), nullptr, 680),
    Make(0x20040046, Rule::Plain, KV_CALL(OnRspQryExecOrderEx), nullptr),
    Make(0x20040047, Rule::SizedCopy, KV_CALL(OnRspQryTradeEx), nullptr, 368),
    Make(0x20040048, Rule::Plain, KV_CALL(OnRspQryInvestorPositionDetailEx), nullptr),
    Make(0x40040002, Rule::Push, KV_CALL(OnRtnInvestorMoney), "OnRtnInvestorMoney"),
    Make(0x40040003, Rule::Position, KV_CALL(OnRtnInvestorPosition), "OnRtnInvestorPosition"),
    Make(0x40040004, Rule::Push, KV_CALL(OnRtnCancelTimes), "OnRtnCancelTimes"),
    Make(0x40040005, Rule::Push, KV_CALL(OnRtnMarketRisk), "OnRtnMarketRisk"),
    Make(0x40040006, Rule::Push, KV_CALL(OnRtnRiskNotice), "OnRtnRiskNotice"),
    Make(0x40040007, Rule::Push, KV_CALL(OnRtnAccountStatus), "OnRtnAccountStatus"),
    Make(0x40040008, Rule::GroupMoney, KV_CALL(OnRtnAccountGroupMoney), "OnRtnAccountGroupMoney"),
    Make(0x40040009, Rule::AllOrder, KV_CALL(OnRtnAllOrder), "OnRtnAllOrder", 680),
    Make(0x4004000A, Rule::AllTrade, KV_CALL(OnRtnAllTrade), "OnRtnAllTrade", 368),
    Make(0x4004000B, Rule::Push, KV_CALL(OnRtnNetValue2RiskPlanUpdate), "OnRtnNetValue2RiskPlanUpdate"),
    Make(0x4004000C, Rule::Push, KV_CALL(OnRtnRiskPlanUpdate), "OnRtnRiskPlanUpdate"),
    Make(0x4004000D, Rule::Push, KV_CALL(OnRtnPoolInfoUpdate), "OnRtnPoolInfoUpdate"),
    Make(0x4004000E, Rule::Push, KV_CALL(OnRtnInstrumentStatus), "OnRtnInstrumentStatus"),
    Make(0x4004000F, Rule::Push, KV_CALL(OnRtnOptionRiskValue), "RtnOptionRiskValue"),
    Make(0x40040010, Rule::Push, KV_CALL(OnRtnProductLimitForbid), "OnRtnProductLimitForbid"),
    Make(0x40040011, Rule::Instrument, 0, nullptr, nullptr),
    Make(0x40040012, Rule::Zip, KV_CALL(OnRtnInvestorMoney), "OnRtnInvestorMoneyZip"),
    Make(0x40040013, Rule::Zip, KV_CALL(OnRtnAccountGroupMoney), "OnRtnGroupMoneyZip"),
    Make(0x40040014, Rule::Push, KV_CALL(OnRtnStockPoolInfoUpdate), "OnRtnStockPoolInfoUpdate"),
    Make(0x40040015, Rule::Push, KV_CALL(OnRtnInvestorPosLimit), nullptr),
    Make(0x40040016, Rule::Push, KV_CALL(OnRtnInvestorTradeLimit), nullptr),
    Make(0x40040017, Rule::Push, KV_CALL(OnRtnEvent), nullptr),
    Make(0x40040018, Rule::Push, KV_CALL(OnRtnInvestorOrderFee), "OnRtnInvestorOrderFee"),
    Make(0x40198006, Rule::OrderPush, KV_CALL(OnRtnOrder), "OnRtnOrder", 680),
    Make(0x40198007, Rule::OrderPush, KV_CALL(OnRtnTrade), "OnRtnTrade", 368),
};

#undef KV_CALL

// The search finds the first entry whose id is not below the wanted one, which may be a neighbour,
// hence the comparison after it. Id 0x2004002C, for example, lands on the entry 0x2004002E and
// gives null.
const Entry* Find(uint32_t id) {
  const Entry* end = std::end(kTable);
  const Entry* found =
      std::lower_bound(std::begin(kTable), end, id, [](const Entry& entry, uint32_t key) { return entry.id < key; });
  return found != end && found->id == id ? found : nullptr;
}

// An entry put in out of order stops the build, since the binary search could then miss ids that
// are present.
static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "the dispatch table is searched by message id");

// Copy clears R + 1 bytes, and m_copy has 8 bytes beyond CopySize for this: at the limit of 1088
// it clears 1089 of 1096. A larger record needs a larger CopySize.
constexpr bool EveryRecordFitsTheCopy() {
  for (const Entry& entry : kTable) {
    if (entry.size > TcpHandler::CopySize) return false;
  }
  return true;
}
static_assert(EveryRecordFitsTheCopy(), "records of the dispatch table are copied into TcpHandler::m_copy");

}  // namespace

// Holds the state of one message while its rule runs. HandleMessage builds it as a temporary, so
// its references need to last only for that call. Being nested, it can use the handler's private
// buffers.
struct TcpHandler::Dispatch {
  TcpHandler& handler;
  CKVMonitorClientSpi* spi;
  const Entry& entry;
  const KelvoPduHeader& header;
  char* body;
  uint32_t length;  // L

  static constexpr uint32_t E = TcpHandler::ErrorSize;

  // The error block at offset; one that is not 4-byte aligned there (after a
  // record of odd size) is handed on as an aligned copy.
  RspInfoField* ErrorAt(uint32_t offset) const {
    // The caller has already matched the length, so E bytes lie at the offset. After a record of
    // 561 bytes in an aligned body, for example, the block starts at an odd address, where typed
    // access would be undefined; m_info gives it an aligned place until the next such copy.
    char* at = body + offset;
    if (reinterpret_cast<uintptr_t>(at) % alignof(RspInfoField) == 0) return reinterpret_cast<RspInfoField*>(at);
    std::memcpy(&handler.m_info, at, sizeof(RspInfoField));
    return &handler.m_info;
  }

  // A zero-filled copy of size bytes holding the first count bytes of the body.
  char* Copy(uint32_t size, uint32_t count) const {
    // There is one buffer for the handler, so a second copy for the same message would overwrite
    // the first.
    char* copy = handler.m_copy;
    std::memset(copy, 0, size + 1);
    // Count is what the rule expects and length what arrived; the smallest value wins, so neither
    // the record nor the body is overrun. With size 700, count 680 and a body of 500 bytes, 500
    // are copied and 200 stay zero.
    std::memcpy(copy, body, std::min(count, std::min(size, length)));
    return copy;
  }

  void Call(void* record, RspInfoField* info) const { entry.call(spi, record, info, header); }

  // The body as the record; a body shorter than the record is padded.
  void* BodyAsRecord() const {
    // A body longer than R is passed in place, and the callback sees its first R bytes. A shorter
    // one must be copied, because the callback may read the whole record, beyond what arrived.
    if (length >= entry.size) return body;
    Kelvo_KernelDebugLog(2, "[TcpHandler] - message 0x%08x shorter than its record [%d][%d]", header.messageId,
                         static_cast<int>(length), static_cast<int>(entry.size));
    return Copy(entry.size, length);
  }

  // Only a body of exactly R + E yields an error block. With R = 200, 288 bytes give record and
  // block, 250 give the record alone, and 88 are padded to a record without a block.
  void Plain() const {
    const uint32_t r = entry.size;
    if (length == r + E) return Call(body, ErrorAt(r));
    Call(BodyAsRecord(), nullptr);
  }

  void PlainErrorOnly() const {
    const uint32_t r = entry.size;
    if (length == r + E) return Call(body, ErrorAt(r));
    // Has to come before the padding, which would turn a bare error block into a record. The
    // callback gets a null record here.
    if (length == E) return Call(nullptr, ErrorAt(0));
    Call(BodyAsRecord(), nullptr);
  }

  // Tells Tolerant whether the test field is blank. The int is copied out because its address need
  // not be aligned.
  bool TestFieldEmpty() const {
    if (entry.testInt) {
      int32_t value = 0;
      std::memcpy(&value, body + entry.other, sizeof value);
      return value == 0;
    }
    return body[entry.other] == '\0';
  }

  // Exact sizes are tested first, so the guesses below see only bodies of another version. The
  // examples take R = 200, which makes R + E 288. An 88-byte body counts as an error block only
  // where the row sets errorOnly; otherwise it is padded as a short record.
  void Tolerant() const {
    const uint32_t r = entry.size;
    if (length == r + E) return Call(body, ErrorAt(r));
    if (length == r) return Call(body, nullptr);
    if (length == E && entry.errorOnly) return Call(nullptr, ErrorAt(0));
    if (length > r + E) {
      Kelvo_KernelDebugLog(2, entry.newer, static_cast<int>(length), static_cast<int>(r + E));
      // Fields added to the record push the error block back, so it is taken from the end of the
      // body: with 300 bytes it starts at 212, and the first 200 bytes serve as the record.
      return Call(body, ErrorAt(length - E));
    }
    if (length < r) {
      Kelvo_KernelDebugLog(2, entry.older, static_cast<int>(length), static_cast<int>(r));
      return Call(Copy(r, length), nullptr);
    }
    Kelvo_KernelDebugLog(2, entry.between, static_cast<int>(length), static_cast<int>(r), static_cast<int>(E),
                         static_cast<int>(header.isLast));
    // A length between R and R + E fits two cases: a shorter record with an error block, or a
    // longer record with none. The last answer with an empty test field is read as the first case:
    // of 240 bytes, 152 become the padded record and the block starts at 152. Otherwise the first
    // R bytes go on alone.
    if (header.isLast == 1 && TestFieldEmpty()) return Call(Copy(r, length - E), ErrorAt(length - E));
    Call(Copy(r, r), nullptr);
  }

  // With the old size 560, a body of 560 bytes is a record and one of 648 a record with its error
  // block at 560. The current sizes are tested first, so a length that fitted both versions would
  // count as current.
  void SizedCopy() const {
    const uint32_t r = entry.size;
    const uint32_t old = entry.other;
    if (length == r) return Call(Copy(r, r), nullptr);
    if (length == r + E) return Call(Copy(r, r), ErrorAt(r));
    if (length == old) return Call(Copy(r, old), nullptr);
    if (length == old + E) return Call(Copy(r, old), ErrorAt(old));
    // An unknown length still makes the callback, with a record of zeros and no error block.
    Call(Copy(r, 0), nullptr);
  }

  // Reads by offset up to byte 127, so the record must hold at least 128 bytes. The precisions in
  // the format bound texts that may fill their fields without a NUL, and memcpy is used since the
  // numbers may lie unaligned in a body passed in place.
  void PositionLine(const char* record) const {
    int32_t volume = 0, today = 0, frozen = 0;
    double margin = 0, price = 0, openPrice = 0;
    std::memcpy(&volume, record + 88, 4);
    std::memcpy(&today, record + 120, 4);
    std::memcpy(&frozen, record + 124, 4);
    std::memcpy(&margin, record + 96, 8);
    std::memcpy(&price, record + 112, 8);
    std::memcpy(&openPrice, record + 104, 8);
    KVClientLog::Trace(1, "%s - [%.13s][%.11s][%.31s], '%c', '%c', %d, %d, %d, %f, %f, %f", entry.log, record,
                       record + 13, record + 55, record[87], record[86], volume, today, frozen, margin, price,
                       openPrice);
  }

  void Position() const {
    // An answer and a push share this rule and are told apart by the answer bit of the id. Only
    // the answer is checked for an error block; in a push, bytes beyond R are left unread.
    if (header.messageId & KelvoPdu::AnswerBit) {
      const uint32_t r = entry.size;
      char* record = length == r + E ? body : static_cast<char*>(BodyAsRecord());
      PositionLine(record);
      return Call(record, length == r + E ? ErrorAt(r) : nullptr);
    }
    char* record = static_cast<char*>(BodyAsRecord());
    PositionLine(record);
    Call(record, nullptr);
  }

  // A body of the current size is passed in place. Otherwise at most the old size is copied: with
  // 680, a body of 500 bytes writes the error line and still reaches the callback, zero-filled
  // from byte 500.
  void OrderPush() const {
    const uint32_t r = entry.size;
    const uint32_t old = entry.other;
    if (length == r) return Call(body, nullptr);
    if (length != old) {
      KVClientLog::Trace(1, "%s size error", entry.log);
    }
    Call(Copy(r, old), nullptr);
  }

  void AllOrder() const {
    const uint32_t r = entry.size;
    const uint32_t old = entry.other;
    if (length != r && length != old) KVClientLog::Trace(1, "OnRtnAllOrder size error");
    // The copy gives the typed reads below an 8-byte aligned record with a zeroed tail. When the
    // body has the old 680 bytes, fields beyond them print as zero or empty text.
    const OrderField* o = reinterpret_cast<const OrderField*>(Copy(r, length == r ? r : old));
    // Conversions and arguments pair up by position: adding or moving a field means changing both
    // lists alike, or a %s may take a number for a pointer.
    KVClientLog::Trace(
        1,
        "OnRtnOrder- [%s][%s][%s][%s][%s] '%c''%c'[%s][%s] %.3f  %d '%c'[%s]'%c' %d  '%c'%.3f '%c''%d'[%s]  "
        "%d[%s][%s][%s][%s] [%s][%s] %d '%c' %d  [%s] %d [%s]'%c''%c'  '%c' %d %d [%s][%s]  [%s][%s][%s][%s][%s]  "
        "[%s] %d %d %d [%s]  [%s] %d [%s] %d [%s]  %d %d",
        o->BrokerID, o->InvestorID, o->InstrumentID, o->OrderRef, o->UserID, o->OrderPriceType, o->Direction,
        o->CombOffsetFlag, o->CombHedgeFlag, o->LimitPrice, o->VolumeTotalOriginal, o->TimeCondition, o->GTDDate,
        o->VolumeCondition, o->MinVolume, o->ContingentCondition, o->StopPrice, o->ForceCloseReason,
        o->IsAutoSuspend, o->BusinessUnit, o->RequestID, o->OrderLocalID, o->ExchangeID, o->ParticipantID,
        o->ClientID, o->ExchangeInstID, o->TraderID, o->InstallID, o->OrderSubmitStatus, o->NotifySequence,
        o->TradingDay, o->SettlementID, o->OrderSysID, o->OrderSource, o->OrderStatus, o->OrderType,
        o->VolumeTraded, o->VolumeTotal, o->InsertDate, o->InsertTime, o->ActiveTime, o->SuspendTime, o->UpdateTime,
        o->CancelTime, o->ActiveTraderID, o->ClearingPartID, o->SequenceNo, o->FrontID, o->SessionID,
        o->UserProductInfo, o->StatusMsg, o->UserForceClose, o->ActiveUserID, o->BrokerOrderSeq,
        o->RelativeOrderSysID, o->ZCETotalTradedVolume, o->IsSwapOrder);
    Call(const_cast<OrderField*>(o), nullptr);
  }

  // Copies as AllOrder does, with 368 as the old size: such a body fills the first 368 bytes and
  // the fields behind them are zero.
  void AllTrade() const {
    const uint32_t r = entry.size;
    const uint32_t old = entry.other;
    const TradeField* t = reinterpret_cast<const TradeField*>(Copy(r, length == r ? r : old));
    KVClientLog::Trace(1,
                       "OnRtnTrade - [%s][%s][%s][%s][%s] [%s][%s]'%c'[%s][%s] [%s]'%c'[%s]'%c''%c'  %.3f %d "
                       "[%s][%s]'%c'  '%c'[%s][%s][%s][%s]  %d [%s] %d %d '%c'",
                       t->BrokerID, t->InvestorID, t->InstrumentID, t->OrderRef, t->UserID, t->ExchangeID,
                       t->TradeID, t->Direction, t->OrderSysID, t->ParticipantID, t->ClientID, t->TradingRole,
                       t->ExchangeInstID, t->OffsetFlag, t->HedgeFlag, t->Price, t->Volume, t->TradeDate,
                       t->TradeTime, t->TradeType, t->PriceSource, t->TraderID, t->OrderLocalID, t->ClearingPartID,
                       t->BusinessUnit, t->SequenceNo, t->TradingDay, t->SettlementID, t->BrokerOrderSeq,
                       t->TradeSource);
    Call(const_cast<TradeField*>(t), nullptr);
  }

  // Gives the callback what BodyAsRecord would; the separate branches exist for the two log texts,
  // which name the side that is behind. No length is read as carrying an error block.
  void GroupMoney() const {
    const uint32_t r = entry.size;
    if (length > r) {
      Kelvo_KernelDebugLog(2, "[Monitor] - RtnAccountGroupMoney,New server,old api [%d][%d]",
                           static_cast<int>(length), static_cast<int>(r));
      return Call(body, nullptr);
    }
    if (length < r) {
      Kelvo_KernelDebugLog(2, "[Monitor] - RtnAccountGroupMoney,old server,new api [%d][%d]",
                           static_cast<int>(length), static_cast<int>(r));
      return Call(Copy(r, length), nullptr);
    }
    Call(body, nullptr);
  }

  // One message can make many callbacks: the lambda calls out for a record as soon as Inflate
  // hands it over. A result other than Z_STREAM_END, zlib's mark for a complete stream, is logged,
  // and callbacks already made by then stand.
  void Zip() const {
    const int result =
        handler.m_unzip.Inflate(body, length, entry.size, [this](char* record) { Call(record, nullptr); });
    if (result != Z_STREAM_END) {
      KVClientLog::Trace(1, "[TcpHandler] - %s inflate error %d after %u records, %u bytes left", entry.log, result,
                         handler.m_unzip.Records(), handler.m_unzip.TrailingBytes());
    }
  }

  void Login() const {
    const uint32_t r = entry.size;
    RspInfoField* info = nullptr;
    // With ErrorID 0 the block does not stop the login and goes to the callback with the record.
    // For lengths other than these two, info stays null and the body is taken as a successful
    // login, padded when short.
    if (length == r + E) {
      info = ErrorAt(r);
    } else if (length == E) {
      info = ErrorAt(0);
    }
    // An error block alone, or one with a non-zero error id, is a failed login.
    if (length == E || (info != nullptr && info->ErrorID != 0)) return Call(nullptr, info);
    const RspUserLoginField* login = static_cast<const RspUserLoginField*>(BodyAsRecord());
    KVClientLog::Trace(1, "RspUserLogin success [%.16s][%.9s][%.9s]", login->UserID, login->TradingDay,
                       login->LoginTime);
    // Comes before the callback, so this call has returned by the time the client hears of its
    // login. A failed login has left the routine above and does not get here.
    handler.m_owner->SubmitTerminalInfo(*login);
    Call(const_cast<RspUserLoginField*>(login), info);
  }

  // With a cache, the message goes to it and entry.call is not used here; the owner's address is
  // passed along with both kinds of answer.
  void Instrument() const {
    InsUnZipCache* cache = InsUnZipCache::Instance();
    const void* api = handler.m_owner;
    const int requestId = static_cast<int>(header.requestId);
    const bool isLast = header.isLast != 0;
    // Only the plain answer can go on without the cache; the other two ids end here. The row of
    // 0x40040011 has no invoker, so it must not reach Plain.
    if (cache == nullptr) {
      // Without the library's start-up there is no cache: records go straight on.
      if (header.messageId == 0x20040006) Plain();
      return;
    }
    switch (header.messageId) {
      case 0x20040006:
        return cache->OnRecord(body, length, api, requestId, isLast);
      case 0x2004002B:
        return cache->OnZip(body, length, api, requestId, isLast, handler.m_unzip);
      // Stands for 0x40040011, the third id with this rule. A new row with Rule::Instrument would
      // land here too.
      default:
        return cache->AnswerWaiting();
    }
  }

  // The switch has no default, so a compiler that warns about unhandled enumerators points out a
  // rule added without a case. Text calls the client directly, since its row has no invoker.
  void Run() const {
    if (entry.log != nullptr) KVClientLog::Trace(1, "%s", entry.log);
    switch (entry.rule) {
      case Rule::Plain:
        return Plain();
      case Rule::PlainErrorOnly:
        return PlainErrorOnly();
      case Rule::Tolerant:
        return Tolerant();
      case Rule::SizedCopy:
        return SizedCopy();
      case Rule::Push:
        return Call(BodyAsRecord(), nullptr);
      case Rule::Position:
        return Position();
      case Rule::Text:
        return spi->OnRspRequest(body, static_cast<int>(header.requestId));
      case Rule::OrderPush:
        return OrderPush();
      case Rule::AllOrder:
        return AllOrder();
      case Rule::AllTrade:
        return AllTrade();
      case Rule::GroupMoney:
        return GroupMoney();
      case Rule::Zip:
        return Zip();
      case Rule::Login:
        return Login();
      case Rule::Instrument:
        return Instrument();
      case Rule::Ignored:
        return;
    }
  }
};

void TcpHandler::HandleMessage(const KelvoPduHeader& header, char* body) {
  KVClientLog::Trace(1, "HandleMessage begin");
  // Done before the checks below, so a message with an unknown id, or one that comes while there
  // is no spi, also restarts the idle wait.
  m_heartBeat->RestartIdle();
  CKVMonitorClientSpi* spi = m_owner->Spi();
  if (spi == nullptr) {
    KVClientLog::Trace(1, "HandleMessage end spi is null");
    return;
  }
  // An id outside the table makes no callback and leaves only the begin and end lines in the
  // trace.
  if (const Entry* entry = Find(header.messageId)) {
    Dispatch{*this, spi, *entry, header, body, header.bodyLength}.Run();
  }
  KVClientLog::Trace(1, "HandleMessage end");
}
