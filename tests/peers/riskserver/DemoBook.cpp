/*
 * Reads a text book, one record per line, into the byte images of wire records and sets up a
 * scripted risk server to answer requests from them. One table of kinds drives both halves:
 * parsing uses it to write field=value words at their offsets, and serving uses it to register a
 * handler per query id and to match records to a query. Logins, passwords, account statuses, plans
 * and orders have handlers of their own. Handlers hold copies of the book's data, or state they
 * share, so the book must be loaded before it is served; later loads do not reach a server already
 * set up.
 */
#include "DemoBook.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "DemoOrders.h"
#include "KVMonitorRecords.h"
#include "RecordFields.h"

namespace riskpeer {

namespace {

// One row of the table below. Rows are plain aggregates, so their values must follow the order of
// these members, and members left off the end take their defaults: the query's account at offset 0
// and no check of the broker id. An accountOffset of SIZE_MAX makes a record answer whatever
// account the query names.
struct KindInfo {
  const char* kind;
  uint32_t query;  // the request it answers; 0: answered by a responder of its own
  size_t size;
  size_t accountOffset;  // the record's account id, or SIZE_MAX
  std::vector<FieldInfo> fields;
  size_t queryAccountOffset = 0;        // where the query names the account
  size_t brokerOffset = SIZE_MAX;       // the record's broker id, or SIZE_MAX: any broker
  size_t queryBrokerOffset = SIZE_MAX;  // where the query names a broker id, or SIZE_MAX
};

// Members 1 to 5 of a pool record (the first member has its own fields).
FieldInfo PoolMember(int k) {
  // k must be 1 to 5; the empty name at index 0 only lets k index the array directly. Member 1
  // starts at Members itself, and member 3 two whole PoolMemberField records further on.
  static const char* const names[] = {"", "Ins1", "Ins2", "Ins3", "Ins4", "Ins5"};
  return FieldInfo{names[k], offsetof(PoolInfoField, Members) + (k - 1) * sizeof(PoolMemberField), 32, FieldType::Text};
}
FieldInfo PoolMemberKind(int k) {
  static const char* const names[] = {"", "Kind1", "Kind2", "Kind3", "Kind4", "Kind5"};
  // The extra 32 steps over the member's text to the four-byte kind that follows it.
  return FieldInfo{names[k], offsetof(PoolInfoField, Members) + (k - 1) * sizeof(PoolMemberField) + 32, 4,
                   FieldType::Int};
}

// A field of a position detail after its volume, at its offset in the
// 320-byte record: the shared record names its fields only up to Volume.
constexpr FieldInfo PositionDetailField(const char* name, size_t offset, size_t size, FieldType type) {
  // Offsets and sizes given here are typed by hand and not derived from a struct member, so the
  // compiler cannot notice a wrong one; the assertion below checks only the outer bounds.
  return FieldInfo{name, offset, size, type};
}
// 96 is the offset of OpenPrice, the first of the hand-placed fields, and 232 + 8 = 240 is the end
// of LastSettlementPrice, the last one. A field added to the posdetail row before or beyond these
// needs the numbers here changed with it.
static_assert(offsetof(InvestorPositionDetailField, Volume) + 4 <= 96 && 232 + 8 <= sizeof(InvestorPositionDetailField),
              "the details' later fields lie after Volume, inside the record");

// The table is built at the first call and lives until the program ends. FindKind and the handlers
// of Serve keep pointers to its rows, which is possible only because the vector is static and is
// not changed afterwards.
const std::vector<KindInfo>& Kinds() {
  // A row with a query id is served by the loop in Serve. A row with query 0 is there so that
  // Parse knows its size and fields, and so that ServeOrders can borrow the offsets of the order
  // row; giving such a row an id would register a second handler beside its own responder.
  static const std::vector<KindInfo> kinds = {
      {"monitoraccount", 0x4000A, sizeof(MonitorAccountField), SIZE_MAX,
       {KV_TEXT(MonitorAccountField, AccountID)}},
      {"investor", 0x40007, sizeof(InvestorField), offsetof(InvestorField, InvestorID),
       {KV_TEXT(InvestorField, InvestorID), KV_TEXT(InvestorField, BrokerID), KV_TEXT(InvestorField, Alias),
        KV_TEXT(InvestorField, InvestorName), KV_TEXT(InvestorField, Telephone)}},
      {"money", 0x40001, sizeof(InvestorMoneyField), offsetof(InvestorMoneyField, AccountID),
       {KV_TEXT(InvestorMoneyField, BrokerID), KV_TEXT(InvestorMoneyField, AccountID),
        KV_DOUBLE(InvestorMoneyField, PreBalance), KV_DOUBLE(InvestorMoneyField, Deposit),
        KV_DOUBLE(InvestorMoneyField, Withdraw), KV_DOUBLE(InvestorMoneyField, CurrMargin),
        KV_DOUBLE(InvestorMoneyField, Commission), KV_DOUBLE(InvestorMoneyField, CloseProfit),
        KV_DOUBLE(InvestorMoneyField, PositionProfit), KV_DOUBLE(InvestorMoneyField, Balance),
        KV_DOUBLE(InvestorMoneyField, Available), KV_DOUBLE(InvestorMoneyField, Premium),
        KV_DOUBLE(InvestorMoneyField, MarketValue)}},
      {"position", 0x40002, sizeof(InvestorPositionField), offsetof(InvestorPositionField, InvestorID),
       {KV_TEXT(InvestorPositionField, InvestorID), KV_TEXT(InvestorPositionField, BrokerID),
        KV_TEXT(InvestorPositionField, ProductID), KV_TEXT(InvestorPositionField, InstrumentID),
        KV_CHAR(InvestorPositionField, HedgeFlag), KV_CHAR(InvestorPositionField, Direction),
        KV_INT(InvestorPositionField, Volume), KV_DOUBLE(InvestorPositionField, Margin),
        KV_DOUBLE(InvestorPositionField, priceByVol), KV_DOUBLE(InvestorPositionField, price),
        KV_INT(InvestorPositionField, todayvol)}},
      {"instrument", 0x40006, sizeof(InstrumentField), SIZE_MAX,
       {KV_TEXT(InstrumentField, InstrumentID), KV_TEXT(InstrumentField, ExchangeID),
        KV_TEXT(InstrumentField, InstrumentName), KV_TEXT(InstrumentField, ExchangeInstID),
        KV_TEXT(InstrumentField, ProductID), KV_CHAR(InstrumentField, ProductClass),
        KV_INT(InstrumentField, DeliveryYear), KV_INT(InstrumentField, DeliveryMonth),
        KV_INT(InstrumentField, VolumeMultiple), KV_DOUBLE(InstrumentField, PriceTick),
        KV_TEXT(InstrumentField, ExpireDate), KV_DOUBLE(InstrumentField, LongMarginRatio),
        KV_DOUBLE(InstrumentField, ShortMarginRatio), KV_TEXT(InstrumentField, UnderlyinginstrID),
        KV_DOUBLE(InstrumentField, StrickPrice), KV_CHAR(InstrumentField, OptionsType),
        KV_CHAR(InstrumentField, OPDirect), KV_TEXT(InstrumentField, StartDelivDate),
        KV_TEXT(InstrumentField, EndDelivDate), KV_INT(InstrumentField, IsTrading)}},
      {"accountgroup", 0x40013, sizeof(AccountGroupField), SIZE_MAX,
       {KV_TEXT(AccountGroupField, InvestorID), KV_TEXT(AccountGroupField, BrokerID),
        KV_INT(AccountGroupField, GroupID), KV_TEXT(AccountGroupField, GroupName),
        KV_TEXT(AccountGroupField, Alias)}},
      {"accountstatus", 0, sizeof(AccountStatusField), SIZE_MAX,
       {KV_TEXT(AccountStatusField, InvestorID), KV_TEXT(AccountStatusField, BrokerID),
        KV_CHAR(AccountStatusField, Status)}},
      {"accountamount", 0x40016, sizeof(AccountAmountField), SIZE_MAX,
       {KV_TEXT(AccountAmountField, AccountID), KV_TEXT(AccountAmountField, BrokerID),
        KV_DOUBLE(AccountAmountField, frzamo), KV_DOUBLE(AccountAmountField, oriamo), KV_INT(AccountAmountField, shar),
        KV_DOUBLE(AccountAmountField, befit), KV_DOUBLE(AccountAmountField, warn),
        KV_DOUBLE(AccountAmountField, cloamo), KV_DOUBLE(AccountAmountField, alter),
        KV_DOUBLE(AccountAmountField, reser1), KV_DOUBLE(AccountAmountField, reser2),
        KV_DOUBLE(AccountAmountField, reser3)}},
      {"positionlimit", 0x40005, sizeof(PositionLimitField), SIZE_MAX,
       {KV_TEXT(PositionLimitField, AccountID), KV_TEXT(PositionLimitField, BrokerID),
        KV_TEXT(PositionLimitField, Product), KV_INT(PositionLimitField, MaxPositionVolume),
        KV_DOUBLE(PositionLimitField, MaxPositionBalance)}},
      // An account's cancel count in an instrument; the query names the
      // account at 0 (every account when empty), whatever broker id it gives.
      {"canceltimes", 0x40003, sizeof(CancelTimesField), offsetof(CancelTimesField, InvestorID),
       {KV_TEXT(CancelTimesField, InvestorID), KV_TEXT(CancelTimesField, BrokerID),
        KV_TEXT(CancelTimesField, InstrumentID), KV_INT(CancelTimesField, Times)},
       offsetof(QryInvestorInstrumentField, InvestorID)},
      {"cancellimit", 0x40004, sizeof(CancelLimitField), SIZE_MAX,
       {KV_TEXT(CancelLimitField, AccountID), KV_TEXT(CancelLimitField, BrokerID), KV_INT(CancelLimitField, Volume)}},
      {"riskvalue", 0x4001A, sizeof(RiskValueField), offsetof(RiskValueField, InvestorID),
       {KV_TEXT(RiskValueField, InvestorID), KV_CHAR(RiskValueField, AccountType),
        KV_DOUBLE(RiskValueField, WarningLine), KV_DOUBLE(RiskValueField, ForceCloseLine)}},
      {"globalconfig", 0x4000C, sizeof(AccountGlobleConfigField), SIZE_MAX,
       {KV_TEXT(AccountGlobleConfigField, Account), KV_TEXT(AccountGlobleConfigField, BrokerID),
        KV_INT(AccountGlobleConfigField, positionVolume), KV_DOUBLE(AccountGlobleConfigField, positionBalance),
        KV_INT(AccountGlobleConfigField, cancelTimes), KV_DOUBLE(AccountGlobleConfigField, append),
        KV_DOUBLE(AccountGlobleConfigField, forceClose), KV_CHAR(AccountGlobleConfigField, risktype)}},
      // The account's day: its trades, its orders (answered from the run's
      // order list, below), its exercise orders and its position details. The
      // query names the account at 11 and, for a fund account, its broker id at 0.
      {"trade", 0x40012, sizeof(TradeField), offsetof(TradeField, InvestorID),
       {KV_TEXT(TradeField, BrokerID), KV_TEXT(TradeField, InvestorID), KV_TEXT(TradeField, InstrumentID),
        KV_TEXT(TradeField, OrderRef), KV_TEXT(TradeField, UserID), KV_TEXT(TradeField, ExchangeID),
        KV_TEXT(TradeField, TradeID), KV_CHAR(TradeField, Direction), KV_TEXT(TradeField, OrderSysID),
        KV_CHAR(TradeField, OffsetFlag), KV_CHAR(TradeField, HedgeFlag), KV_DOUBLE(TradeField, Price),
        KV_INT(TradeField, Volume), KV_TEXT(TradeField, TradeDate), KV_TEXT(TradeField, TradeTime),
        KV_TEXT(TradeField, TradingDay)},
       offsetof(QryTradeField, InvestorID), offsetof(TradeField, BrokerID), offsetof(QryTradeField, BrokerID)},
      {"order", 0, sizeof(OrderField), offsetof(OrderField, InvestorID),
       {KV_TEXT(OrderField, BrokerID), KV_TEXT(OrderField, InvestorID), KV_TEXT(OrderField, InstrumentID),
        KV_TEXT(OrderField, OrderRef), KV_TEXT(OrderField, UserID), KV_CHAR(OrderField, OrderPriceType),
        KV_CHAR(OrderField, Direction), KV_TEXT(OrderField, CombOffsetFlag), KV_TEXT(OrderField, CombHedgeFlag),
        KV_DOUBLE(OrderField, LimitPrice), KV_INT(OrderField, VolumeTotalOriginal), KV_CHAR(OrderField, TimeCondition),
        KV_CHAR(OrderField, VolumeCondition), KV_INT(OrderField, MinVolume), KV_INT(OrderField, RequestID),
        KV_TEXT(OrderField, ExchangeID), KV_TEXT(OrderField, TradingDay), KV_TEXT(OrderField, OrderSysID),
        KV_CHAR(OrderField, OrderStatus), KV_INT(OrderField, VolumeTraded), KV_INT(OrderField, VolumeTotal),
        KV_TEXT(OrderField, InsertDate), KV_TEXT(OrderField, InsertTime), KV_TEXT(OrderField, UpdateTime),
        KV_TEXT(OrderField, CancelTime), KV_INT(OrderField, FrontID), KV_INT(OrderField, SessionID),
        KV_TEXT(OrderField, StatusMsg), KV_INT(OrderField, UserForceClose), KV_INT(OrderField, IsSwapOrder)},
       offsetof(QryOrderField, InvestorID), offsetof(OrderField, BrokerID), offsetof(QryOrderField, BrokerID)},
      {"execorder", 0x40024, sizeof(ExecOrderField), offsetof(ExecOrderField, InvestorID),
       {KV_TEXT(ExecOrderField, BrokerID), KV_TEXT(ExecOrderField, InvestorID), KV_TEXT(ExecOrderField, InstrumentID),
        KV_TEXT(ExecOrderField, ExecOrderRef), KV_TEXT(ExecOrderField, UserID), KV_INT(ExecOrderField, Volume),
        KV_CHAR(ExecOrderField, OffsetFlag), KV_CHAR(ExecOrderField, HedgeFlag), KV_CHAR(ExecOrderField, ActionType),
        KV_CHAR(ExecOrderField, PosiDirection), KV_TEXT(ExecOrderField, InsertTime),
        KV_TEXT(ExecOrderField, CancelTime), KV_CHAR(ExecOrderField, ExecResult), KV_TEXT(ExecOrderField, StatusMsg)},
       offsetof(QryExecOrderField, InvestorID), offsetof(ExecOrderField, BrokerID),
       offsetof(QryExecOrderField, BrokerID)},
      {"posdetail", 0x40010, sizeof(InvestorPositionDetailField), offsetof(InvestorPositionDetailField, InvestorID),
       {KV_TEXT(InvestorPositionDetailField, InstrumentID), KV_TEXT(InvestorPositionDetailField, BrokerID),
        KV_TEXT(InvestorPositionDetailField, InvestorID), KV_CHAR(InvestorPositionDetailField, HedgeFlag),
        KV_CHAR(InvestorPositionDetailField, Direction), KV_TEXT(InvestorPositionDetailField, OpenDate),
        KV_TEXT(InvestorPositionDetailField, TradeID), KV_INT(InvestorPositionDetailField, Volume),
        PositionDetailField("OpenPrice", 96, 8, FieldType::Double),
        PositionDetailField("ExchangeID", 152, 9, FieldType::Text),
        PositionDetailField("PositionProfitByDate", 184, 8, FieldType::Double),
        PositionDetailField("PositionProfitByTrade", 192, 8, FieldType::Double),
        PositionDetailField("Margin", 200, 8, FieldType::Double),
        PositionDetailField("LastSettlementPrice", 232, 8, FieldType::Double)},
       offsetof(QryInvestorPositionDetailField, InvestorID), offsetof(InvestorPositionDetailField, BrokerID),
       offsetof(QryInvestorPositionDetailField, BrokerID)},
      // Answered by their own responders below (query 0).
      {"band", 0, sizeof(NetValue2RiskPlanField), offsetof(NetValue2RiskPlanField, InvestorID),
       {KV_TEXT(NetValue2RiskPlanField, InvestorID), KV_CHAR(NetValue2RiskPlanField, AccountType),
        KV_TEXT(NetValue2RiskPlanField, BrokerID), KV_INT(NetValue2RiskPlanField, GroupObjID),
        KV_INT(NetValue2RiskPlanField, IsToAll),
        FieldInfo{"Low", offsetof(NetValue2RiskPlanField, NetValueArea), 8, FieldType::Double},
        FieldInfo{"High", offsetof(NetValue2RiskPlanField, NetValueArea) + 8, 8, FieldType::Double},
        KV_INT(NetValue2RiskPlanField, RiskPlanId), KV_INT(NetValue2RiskPlanField, DayType),
        KV_DOUBLE(NetValue2RiskPlanField, Dis), KV_TEXT(NetValue2RiskPlanField, StartDate),
        KV_TEXT(NetValue2RiskPlanField, EndDate), KV_INT(NetValue2RiskPlanField, IntervalType)}},
      {"plan", 0, sizeof(RiskPlanField), SIZE_MAX,
       {KV_INT(RiskPlanField, RiskPlanId), KV_TEXT(RiskPlanField, RiskPlanName), KV_INT(RiskPlanField, RiskRuleType),
        KV_INT(RiskPlanField, RiskObjID), KV_TEXT(RiskPlanField, InstrumentID), KV_INT(RiskPlanField, RiskObjType),
        KV_DOUBLE(RiskPlanField, WarningAmount), KV_DOUBLE(RiskPlanField, ForceCloseAmount),
        KV_INT(RiskPlanField, ValTyp), KV_INT(RiskPlanField, ValCtr), KV_INT(RiskPlanField, DirTyp),
        KV_DOUBLE(RiskPlanField, WarningAmountMinus), KV_DOUBLE(RiskPlanField, ForceCloseAmountMinus),
        KV_TEXT(RiskPlanField, ClassArray), KV_INT(RiskPlanField, ModelType), KV_INT(RiskPlanField, GreeksTag)}},
      {"pool", 0, sizeof(PoolInfoField), SIZE_MAX,
       {KV_INT(PoolInfoField, PoolId), KV_TEXT(PoolInfoField, PoolName), KV_TEXT(PoolInfoField, Instrument),
        KV_INT(PoolInfoField, IsProduct), PoolMember(1), PoolMemberKind(1), PoolMember(2), PoolMemberKind(2),
        PoolMember(3), PoolMemberKind(3), PoolMember(4), PoolMemberKind(4), PoolMember(5), PoolMemberKind(5)}},
      // The server's monitor messages: answered by a responder of their own,
      // every one not last, then an empty record that is.
      {"monitormsg", 0, sizeof(RiskNoticeField), SIZE_MAX,
       {KV_TEXT(RiskNoticeField, AccountID), KV_TEXT(RiskNoticeField, BrokerID), KV_CHAR(RiskNoticeField, Kind),
        KV_TEXT(RiskNoticeField, Message), KV_TEXT(RiskNoticeField, Time)}},
      // A risk notice the money feed pushes once the walk reaches its step;
      // the step follows the pushed record's 550 bytes.
      {"notice", 0, sizeof(RiskNoticeField) + 4, SIZE_MAX,
       {KV_TEXT(RiskNoticeField, AccountID), KV_TEXT(RiskNoticeField, BrokerID), KV_CHAR(RiskNoticeField, Kind),
        KV_TEXT(RiskNoticeField, Message), KV_TEXT(RiskNoticeField, Time),
        FieldInfo{"Step", sizeof(RiskNoticeField), 4, FieldType::Int}}},
  };
  return kinds;
}

// The login answer's rights and names that a user line may set.
const KindInfo& UserKind() {
  // Kept apart from Kinds because a user line also carries an id and a password, and because the
  // loop in Serve would otherwise register a plain record handler for the login request. Only the
  // fields are read, by Parse.
  static const KindInfo kind = {
      "user", 0x40009, sizeof(RspUserLoginField), SIZE_MAX,
      {KV_CHAR(RspUserLoginField, priority), KV_CHAR(RspUserLoginField, AutoForceClose),
       KV_CHAR(RspUserLoginField, PositionSyncMode), KV_CHAR(RspUserLoginField, OrderRight),
       KV_CHAR(RspUserLoginField, riskManager), KV_CHAR(RspUserLoginField, FondManager),
       KV_CHAR(RspUserLoginField, InvestManager), KV_TEXT(RspUserLoginField, FundManagerName),
       KV_TEXT(RspUserLoginField, RiskManagerName), KV_TEXT(RspUserLoginField, InvestManagerName)}};
  return kind;
}

// Compares the text of the names, exactly and with case. The result points into the static table,
// so it can be kept; null means that the book uses a kind nobody defined.
const KindInfo* FindKind(const std::string& kind) {
  for (const KindInfo& info : Kinds()) {
    if (kind == info.kind) return &info;
  }
  return nullptr;
}

}  // namespace

// Only a file that cannot be opened fails here; an empty one parses to a book without records. The
// error text is optional, so a null pointer is allowed.
bool DemoBook::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

// Each line becomes a user, a delivery unit or a record, and is appended to what the book already
// holds. Nothing is cleared first, so a second call adds to the book, and after a failure the
// lines before the bad one remain in it.
bool DemoBook::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string kind;
    // Blank lines and comments have been counted by now, so the number in an error message is the
    // line's number in the file.
    if (!(words >> kind) || kind[0] == '#') continue;
    // Returns false so that a caller can set the message and leave Parse in one statement. It
    // captures by reference to read the current line number.
    auto fail = [&](const std::string& why) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (kind == "user") {
      DemoUser user;
      // The first two words are taken by position; only what follows them is read as field=value.
      if (!(words >> user.userId >> user.password)) return fail("user needs an id and a password");
      // The defaults go in before the line's own fields, so a line that sets priority or
      // OrderRight overrides them. The record is then held as bytes because SetField writes by
      // offset.
      RspUserLoginField answer{};
      answer.priority = '0';
      answer.OrderRight = '0';
      user.answer = Bytes(answer);
      std::string pair;
      while (words >> pair) {
        // Split at the first equals sign, so a value may contain more of them: A=b=c sets A to
        // b=c.
        const size_t equals = pair.find('=');
        if (equals == std::string::npos ||
            !SetField(UserKind().fields, user.answer, pair.substr(0, equals), pair.substr(equals + 1)))
          return fail("bad user field " + pair);
      }
      m_users.push_back(user);
      continue;
    }
    // The quote front's prices.
    if (kind == "quote") continue;
    // Delivery units are sent as JSON text and not as a fixed record, so they have no row in Kinds
    // and are kept as pairs of product and number.
    if (kind == "deliveryunit") {
      std::string product;
      int unit = 0;
      bool hasUnit = false;
      std::string pair;
      while (words >> pair) {
        const size_t equals = pair.find('=');
        // A word without an equals sign becomes a name with an empty value. MinVolume alone then
        // falls through to the error, and ProductID alone leaves the product empty, which the
        // check after the loop refuses.
        const std::string name = equals == std::string::npos ? pair : pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        if (name == "ProductID") {
          product = value;
        } else if (name == "MinVolume" && !value.empty()) {
          char* end = nullptr;
          unit = static_cast<int>(std::strtol(value.c_str(), &end, 10));
          // The number must use up the whole value: 10 is accepted, while 10x stops at the x and
          // leaves hasUnit false. When a field is repeated, the last one counts.
          hasUnit = *end == '\0';
        } else {
          return fail("bad deliveryunit field " + pair);
        }
      }
      if (product.empty() || !hasUnit) return fail("deliveryunit needs ProductID and MinVolume");
      m_deliveryUnits.emplace_back(product, unit);
      continue;
    }
    const KindInfo* info = FindKind(kind);
    if (info == nullptr) return fail("unknown kind " + kind);
    // The record starts as zero bytes of its full wire size, so a field the line leaves out reads
    // as 0 or as empty text. ServeOrders relies on this size when it copies the bytes into a
    // struct.
    std::string bytes(info->size, '\0');
    std::string pair;
    while (words >> pair) {
      const size_t equals = pair.find('=');
      if (equals == std::string::npos) return fail("expected field=value, got " + pair);
      if (!SetField(info->fields, bytes, pair.substr(0, equals), pair.substr(equals + 1))) {
        return fail("bad field " + pair);
      }
    }
    // Line order is kept here and by Records, so clients receive the records of a kind in the
    // order of the book.
    m_records.push_back(Record{kind, bytes});
  }
  return true;
}

// Returns copies, which the handlers then own, so they need nothing of this book after Serve has
// returned. A kind without lines gives an empty list.
std::vector<std::string> DemoBook::Records(const std::string& kind) const {
  std::vector<std::string> records;
  for (const Record& record : m_records) {
    if (record.kind == kind) records.push_back(record.bytes);
  }
  return records;
}

namespace {

constexpr uint32_t kMsgQryNetValue2RiskPlan = 0x4001B;
constexpr uint32_t kMsgQryRiskPlan = 0x4001E;
constexpr uint32_t kMsgQryPoolInfo = 0x4001F;

// The answer repeats the request's id, so the client can tell which request it belongs to, and its
// message id is the request's with the answer bit set. Where an error block is wanted, the caller
// must already have appended it to the body.
Frame AnswerFrame(const Frame& request, std::string body, bool isLast) {
  Frame frame;
  frame.header.version = KelvoPdu::VersionMonitor;
  frame.header.messageId = request.header.messageId | KelvoPdu::AnswerBit;
  frame.header.requestId = request.header.requestId;
  frame.header.isLast = isLast ? 1 : 0;
  frame.body = std::move(body);
  return frame;
}

constexpr uint32_t kMsgQryAccountStatus = 0x40014;
constexpr uint32_t kMsgQryMonitorMsg = 0x40011;
constexpr uint32_t kMsgUpdAccountStatus = 0x40015;
constexpr uint32_t kMsgQryOrder = 0x4000D;
constexpr uint32_t kMsgOrderAction = 0x4000F;
constexpr uint32_t kMsgQryUnTradeOrder = 0x40021;
constexpr uint32_t kMsgRtnOrder = 0x40198006;
constexpr uint32_t kMsgRequest = 0x40049;
// The error ids of a refused order action.
constexpr int32_t kErrorOrderNotListed = 31;
constexpr int32_t kErrorOrderNotCancellable = 32;

// The text of a field: at most size bytes from offset, up to a zero.
std::string TextAt(const std::string& bytes, size_t offset, size_t size) {
  // A body too short to hold the field gives empty text instead of a read past its end. Answers
  // then takes that as a query that names no account, or no broker.
  if (offset >= bytes.size()) return std::string();
  const char* at = bytes.data() + offset;
  return std::string(at, strnlen(at, std::min(size, bytes.size() - offset)));
}

// Whether a record answers a query of its kind: the account the query names
// (every account when it names none) and, when it gives one, its broker id.
bool Answers(const KindInfo& kind, const std::string& record, const Frame& request) {
  // The same width is used to read the account from the query and from the record, so both texts
  // are cut at the same length before they are compared.
  const std::string account = TextAt(request.body, kind.queryAccountOffset, sizeof(QryInvestorField::InvestorID));
  if (kind.accountOffset != SIZE_MAX && !account.empty() &&
      account != TextAt(record, kind.accountOffset, sizeof(QryInvestorField::InvestorID)))
    return false;
  // The broker id counts only for kinds that give both offsets, such as trade. A canceltimes query
  // has neither, so its broker id is ignored. For trades, account 1001 with an empty broker id
  // gets the trades of 1001 under every broker, and with a broker id only those under that one.
  if (kind.brokerOffset == SIZE_MAX || kind.queryBrokerOffset == SIZE_MAX) return true;
  const std::string broker = TextAt(request.body, kind.queryBrokerOffset, sizeof(QryInvestorField::BrokerID));
  return broker.empty() || broker == TextAt(record, kind.brokerOffset, sizeof(QryInvestorField::BrokerID));
}

// Used on both queries and records, so it depends on the id being the first four bytes of each.
// The bytes are copied because a string's data need not be aligned for an int32_t, and a body that
// is too short gives 0.
int32_t IdAtStart(const std::string& bytes) {
  int32_t id = 0;
  if (bytes.size() >= sizeof id) std::memcpy(&id, bytes.data(), sizeof id);
  return id;
}

}  // namespace

// Registers the handlers for bands, plans and pools. Each captures its own copy of the records,
// and each ends its answer with an is-last frame even when nothing matches, so a client waiting
// for the end gets one.
void DemoBook::ServePlans(ScriptedRiskServer& server) const {
  // Bands: the queried account's rows, then an end naming the account.
  server.OnRequest(kMsgQryNetValue2RiskPlan, [bands = Records("band")](const Frame& request) {
    QryNetValue2RiskPlanField query{};
    // The copy takes the shorter of the two sizes into a zeroed struct: a short body leaves the
    // remaining fields zero, and a long one is cut. The other handlers that read a struct do the
    // same.
    std::memcpy(&query, request.body.data(), std::min(request.body.size(), sizeof query));
    const std::string account(query.InvestorID, strnlen(query.InvestorID, sizeof query.InvestorID));
    std::vector<Frame> answers;
    // The match is exact, unlike in Answers: a query with an empty account gets only bands whose
    // own account is empty, not every band.
    for (const std::string& band : bands) {
      if (account == std::string(band.c_str() + offsetof(NetValue2RiskPlanField, InvestorID)))
        answers.push_back(AnswerFrame(request, band, false));
    }
    NetValue2RiskPlanField end{};
    // One byte fewer than the field is copied, so the last byte of the zeroed struct remains as
    // the terminator.
    std::memcpy(end.InvestorID, query.InvestorID, sizeof end.InvestorID - 1);
    end.AccountType = '0';
    answers.push_back(AnswerFrame(request, Bytes(end), true));
    return answers;
  });
  // A plan: its rules, then an end naming the plan (also without rules).
  server.OnRequest(kMsgQryRiskPlan, [rules = Records("plan")](const Frame& request) {
    const int32_t planId = IdAtStart(request.body);
    std::vector<Frame> answers;
    for (const std::string& rule : rules) {
      if (IdAtStart(rule) == planId) answers.push_back(AnswerFrame(request, rule, false));
    }
    // A plan with two rules is answered by three frames: the two rules, not last, and this record
    // with only the id filled in.
    RiskPlanField end{};
    end.RiskPlanId = planId;
    answers.push_back(AnswerFrame(request, Bytes(end), true));
    return answers;
  });
  // A pool: its records, is-last on the last; an unknown pool one record
  // with its id and no members.
  server.OnRequest(kMsgQryPoolInfo, [pools = Records("pool")](const Frame& request) {
    const int32_t poolId = IdAtStart(request.body);
    std::vector<std::string> chosen;
    for (const std::string& pool : pools) {
      if (IdAtStart(pool) == poolId) chosen.push_back(pool);
    }
    // Without this record an unknown pool would yield no frame at all, and so no is-last.
    if (chosen.empty()) {
      PoolInfoField unknown{};
      unknown.PoolId = poolId;
      chosen.push_back(Bytes(unknown));
    }
    std::vector<Frame> answers;
    // Only the final index satisfies the test: with three records that is k = 2.
    for (size_t k = 0; k < chosen.size(); ++k) answers.push_back(AnswerFrame(request, chosen[k], k + 1 == chosen.size()));
    return answers;
  });
}

// Registers every handler of the demo on the server and returns the order list that the order
// handlers work on, so the caller sees the same orders, with their cancellations, as the clients
// do.
std::shared_ptr<DemoOrders> DemoBook::Serve(ScriptedRiskServer& server) const {
  // The server's own copy of the users: a password change lasts while it runs.
  struct Users {
    // Held by the login and the password change, so a login cannot read a password while it is
    // being replaced.
    std::mutex lock;
    std::vector<DemoUser> list;
  };
  // The handlers run after this function has returned, so they share ownership of the list and
  // keep it alive.
  auto users = std::make_shared<Users>();
  users->list = m_users;
  // The generic request: {"fun":30} is answered with every delivery unit, the text ending in a NUL.
  server.OnRequest(kMsgRequest, [units = m_deliveryUnits](const Frame& request) {
    std::string asked(request.body.c_str());
    // Spaces are dropped before the search, so a request written as {"fun": 30} is recognised as
    // well.
    asked.erase(std::remove(asked.begin(), asked.end(), ' '), asked.end());
    std::string answer;
    if (asked.find("\"fun\":30") != std::string::npos) {
      answer = "{\"fun\":30,\"Data\":[";
      for (size_t i = 0; i < units.size(); ++i) {
        // The comma goes before each unit but the first. Units a with 5 and b with 10 give
        // {"ProductID":"a","MinVolume":5},{"ProductID":"b","MinVolume":10}, and a book without
        // units gives an empty Data array.
        if (i != 0) answer += ",";
        answer += "{\"ProductID\":\"" + units[i].first + "\",\"MinVolume\":" + std::to_string(units[i].second) + "}";
      }
      answer += "]}";
    } else {
      answer = "{\"fun\":0,\"Error\":{\"ErrorId\":1,\"ErrMsg\":\"unknown fun\"}}";
    }
    answer.push_back('\0');
    // The generic answer comes back under the request's own message id.
    Frame frame = AnswerFrame(request, answer, true);
    frame.header.messageId = kMsgRequest;
    return std::vector<Frame>{frame};
  });
  server.OnRequest(0x40009, [users](const Frame& request) {
    ReqUserLoginField login{};
    std::memcpy(&login, request.body.data(), std::min(request.body.size(), sizeof login));
    Frame answer;
    answer.header.version = KelvoPdu::VersionMonitor;
    answer.header.messageId = 0x20040009;
    answer.header.requestId = request.header.requestId;
    answer.header.isLast = 1;
    RspUserLoginField accepted{};
    accepted.priority = '0';
    accepted.OrderRight = '0';
    bool known = false;
    {
      std::lock_guard<std::mutex> hold(users->lock);
      // A book without user lines accepts every login, with the default rights set above.
      known = users->list.empty();
      for (const DemoUser& user : users->list) {
        // strncmp stops at the first zero or at the field's width, so a field filled to its last
        // byte is not read beyond its end.
        if (strncmp(user.userId.c_str(), login.UserID, sizeof login.UserID) != 0 ||
            strncmp(user.password.c_str(), login.Password, sizeof login.Password) != 0)
          continue;
        known = true;
        // This overwrites the entire record, so it must come before the user id, trading day and
        // login time are filled in; done later, it would wipe them.
        std::memcpy(&accepted, user.answer.data(), std::min(user.answer.size(), sizeof accepted));
        break;
      }
    }
    std::memcpy(accepted.UserID, login.UserID, sizeof accepted.UserID - 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The trading day is simply the local calendar date, and it changes at midnight.
    std::strftime(accepted.TradingDay, sizeof accepted.TradingDay, "%Y%m%d", &local);
    std::strftime(accepted.LoginTime, sizeof accepted.LoginTime, "%H:%M:%S", &local);
    answer.body = Bytes(accepted);
    // The body is the login record followed by an error block in both cases. A refused login
    // therefore still carries the user id and the default rights, and only the error id, 3 instead
    // of 0, tells the two apart.
    answer.body += known ? ErrorBlock(0, "") : ErrorBlock(3, "用户名或密码错误");
    return std::vector<Frame>{answer};
  });
  // The password change: the user's current password must match; the answer
  // echoes the record, with an error block that says whether it was changed.
  server.OnRequest(0x40020, [users](const Frame& request) {
    TradingAccountPasswordUpdateField update{};
    std::memcpy(&update, request.body.data(), std::min(request.body.size(), sizeof update));
    const std::string userId(update.AccountID, strnlen(update.AccountID, sizeof update.AccountID));
    const std::string oldPassword(update.OldPassword, strnlen(update.OldPassword, sizeof update.OldPassword));
    const std::string newPassword(update.NewPassword, strnlen(update.NewPassword, sizeof update.NewPassword));
    // This error stands unless the loop finds the user, so an unknown id needs no branch of its
    // own.
    std::string error = ErrorBlock(5, "用户不存在");
    {
      std::lock_guard<std::mutex> hold(users->lock);
      for (DemoUser& user : users->list) {
        if (user.userId != userId) continue;
        // The old password is checked first: a request with a wrong old password and an empty new
        // one is answered with error 4, not 6.
        if (user.password != oldPassword) {
          error = ErrorBlock(4, "原密码错误");
        } else if (newPassword.empty()) {
          error = ErrorBlock(6, "新密码不能为空");
        } else {
          // The next login on this server needs the new password. The book's own m_users is
          // untouched, so another Serve starts again from the passwords in the book.
          user.password = newPassword;
          error = ErrorBlock(0, "");
        }
        break;
      }
    }
    Frame answer;
    answer.header.version = KelvoPdu::VersionMonitor;
    answer.header.messageId = 0x20040020;
    answer.header.requestId = request.header.requestId;
    answer.header.isLast = 1;
    // The record goes first and the error block after it, the same layout as the login answer.
    answer.body = Bytes(update) + error;
    return std::vector<Frame>{answer};
  });
  ServePlans(server);
  ServeAccountStatus(server);
  for (const KindInfo& kind : Kinds()) {
    // These kinds are registered by ServePlans, ServeAccountStatus and ServeOrders or by the
    // monitor message handler below, or, like notice, have no request here.
    if (kind.query == 0) continue;
    // The records are copied into the handler, while the row is held by address, which stays valid
    // because the table is static.
    server.OnRequest(kind.query, [records = Records(kind.kind), info = &kind](const Frame& request) {
      std::vector<std::string> chosen;
      for (const std::string& record : records) {
        if (Answers(*info, record, request)) chosen.push_back(record);
      }
      // The list may be empty when no record matches, so the record size is passed separately and
      // not taken from a record.
      return AnswerFrames(request, chosen, static_cast<uint32_t>(info->size));
    });
  }
  server.OnRequest(kMsgQryMonitorMsg, [records = Records("monitormsg")](const Frame& request) {
    std::vector<std::string> answer = records;
    // The extra blank record means the list is not empty even for a book without messages; two
    // messages make three records. It is added to a copy because the captured list is const inside
    // the handler.
    answer.emplace_back(sizeof(RiskNoticeField), '\0');
    return AnswerFrames(request, answer, sizeof(RiskNoticeField));
  });
  return ServeOrders(server);
}

// Registers the query and the change of account statuses. Both handlers share one list, so a
// change made by one client shows up in every later query on this server, while the book keeps its
// original records.
void DemoBook::ServeAccountStatus(ScriptedRiskServer& server) const {
  // The server's own copy of the statuses: a change lasts while it runs.
  struct Statuses {
    std::mutex lock;
    std::vector<std::string> list;
  };
  auto statuses = std::make_shared<Statuses>();
  statuses->list = Records("accountstatus");
  server.OnRequest(kMsgQryAccountStatus, [statuses](const Frame& request) {
    // The lock is held until the frames are built, because they are made from the shared list
    // itself.
    std::lock_guard<std::mutex> hold(statuses->lock);
    return AnswerFrames(request, statuses->list, sizeof(AccountStatusField));
  });
  // A change of an account's status (account and broker id) is kept, or
  // added for an account the book gave none; the answer echoes the record.
  server.OnRequest(kMsgUpdAccountStatus, [statuses](const Frame& request) {
    AccountStatusField change{};
    std::memcpy(&change, request.body.data(), std::min(request.body.size(), sizeof change));
    // Converted back from the struct, so the stored record has its full size even when the
    // request's body was shorter.
    const std::string bytes = Bytes(change);
    // Account and broker id together identify a status, so the same account under two brokers has
    // two entries, and changing one leaves the other alone.
    auto key = [](const std::string& record) {
      return std::make_pair(TextAt(record, offsetof(AccountStatusField, InvestorID), sizeof change.InvestorID),
                            TextAt(record, offsetof(AccountStatusField, BrokerID), sizeof change.BrokerID));
    };
    {
      // Searching and storing happen under one lock. If it were released in between, two changes
      // for the same new account could both find nothing and add it twice.
      std::lock_guard<std::mutex> hold(statuses->lock);
      auto kept = std::find_if(statuses->list.begin(), statuses->list.end(),
                               [&](const std::string& record) { return key(record) == key(bytes); });
      if (kept != statuses->list.end()) {
        *kept = bytes;
      } else {
        // A new status goes to the end of the list, so it comes after the book's own in later
        // answers.
        statuses->list.push_back(bytes);
      }
    }
    return std::vector<Frame>{AnswerFrame(request, bytes, true)};
  });
}

// Registers the order query, the untraded order query and the order action. The three work on one
// DemoOrders, so a cancelled order appears with its new status in the next query.
std::shared_ptr<DemoOrders> DemoBook::ServeOrders(ScriptedRiskServer& server) const {
  std::vector<OrderField> listed;
  for (const std::string& bytes : Records("order")) {
    OrderField order{};
    // Each record has exactly the size of an OrderField, because Parse creates it with the size in
    // the order row.
    std::memcpy(&order, bytes.data(), sizeof order);
    listed.push_back(order);
  }
  auto orders = std::make_shared<DemoOrders>(std::move(listed));
  // The order row has query 0, so the loop in Serve passes it by, but its offsets are needed here
  // for Answers. The row is part of the table, so the result is not null.
  const KindInfo* kind = FindKind("order");
  // Both order queries use this function and differ only in the flag. Each handler has its own
  // copy of it, but the copies point to the same order list, which is read anew for every request.
  auto answer = [orders, kind](const Frame& request, bool untradedOnly) {
    std::vector<std::string> chosen;
    for (const OrderField& order : orders->List()) {
      // The status is tested first, so an order no longer counted as untraded is dropped whatever
      // account and broker the query names.
      if (untradedOnly && !DemoOrders::IsUntraded(order.OrderStatus)) continue;
      const std::string bytes = Bytes(order);
      if (Answers(*kind, bytes, request)) chosen.push_back(bytes);
    }
    return AnswerFrames(request, chosen, sizeof(OrderField));
  };
  server.OnRequest(kMsgQryOrder, [answer](const Frame& request) { return answer(request, false); });
  server.OnRequest(kMsgQryUnTradeOrder, [answer](const Frame& request) { return answer(request, true); });
  // An action cancels a listed order still in the market and pushes it;
  // any other is answered with the request and an error block.
  server.OnRequest(kMsgOrderAction, [orders, &server](const Frame& request) {
    InputOrderActionField action{};
    std::memcpy(&action, request.body.data(), std::min(request.body.size(), sizeof action));
    // Eight characters of HH:MM:SS and the final zero.
    char now[9] = "";
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    localtime_r(&clock, &local);
    std::strftime(now, sizeof now, "%H:%M:%S", &local);
    OrderField cancelled{};
    // The order is identified by its system id together with its exchange. ForceCancel gets the
    // time as text, and on success the order to be pushed is read from cancelled.
    const DemoOrders::CancelResult result = orders->ForceCancel(action.OrderSysID, action.ExchangeID, now, &cancelled);
    if (result == DemoOrders::CancelResult::Cancelled) {
      // The server is captured by reference for this push, so it must exist for as long as the
      // handler can run. The empty list returned next means that the action has no direct answer:
      // the client learns of the cancellation from the pushed order.
      server.Send(kMsgRtnOrder, Bytes(cancelled));
      return std::vector<Frame>();
    }
    // Only NotListed is tested by name, so any other result that is not Cancelled is reported as
    // error 32.
    const std::string error = result == DemoOrders::CancelResult::NotListed
                                  ? ErrorBlock(kErrorOrderNotListed, "没有这笔报单")
                                  : ErrorBlock(kErrorOrderNotCancellable, "报单已成交或已撤单，不能撤单");
    // The action is echoed in full before the error block, so the client can see which order was
    // refused.
    return std::vector<Frame>{AnswerFrame(request, Bytes(action) + error, true)};
  });
  return orders;
}

}  // namespace riskpeer
