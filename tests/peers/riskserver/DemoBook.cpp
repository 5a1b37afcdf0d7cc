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

#include "KVMonitorRecords.h"

namespace riskpeer {

namespace {

enum class Type { Text, Char, Int, Double };

struct FieldInfo {
  const char* name;
  size_t offset;
  size_t size;
  Type type;
};

#define KV_TEXT(T, f) FieldInfo{#f, offsetof(T, f), sizeof(T::f), Type::Text}
#define KV_CHAR(T, f) FieldInfo{#f, offsetof(T, f), 1, Type::Char}
#define KV_INT(T, f) FieldInfo{#f, offsetof(T, f), 4, Type::Int}
#define KV_DOUBLE(T, f) FieldInfo{#f, offsetof(T, f), 8, Type::Double}

struct KindInfo {
  const char* kind;
  uint32_t query;  // the request it answers
  size_t size;
  size_t accountOffset;  // the record's account id, or SIZE_MAX
  std::vector<FieldInfo> fields;
};

// Members 1 to 5 of a pool record (the first member has its own fields).
FieldInfo PoolMember(int k) {
  static const char* const names[] = {"", "Ins1", "Ins2", "Ins3", "Ins4", "Ins5"};
  return FieldInfo{names[k], offsetof(PoolInfoField, Members) + (k - 1) * sizeof(PoolMemberField), 32, Type::Text};
}
FieldInfo PoolMemberKind(int k) {
  static const char* const names[] = {"", "Kind1", "Kind2", "Kind3", "Kind4", "Kind5"};
  return FieldInfo{names[k], offsetof(PoolInfoField, Members) + (k - 1) * sizeof(PoolMemberField) + 32, 4,
                   Type::Int};
}

const std::vector<KindInfo>& Kinds() {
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
      {"accountstatus", 0x40014, sizeof(AccountStatusField), SIZE_MAX,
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
      // Answered by their own responders below (query 0).
      {"band", 0, sizeof(NetValue2RiskPlanField), offsetof(NetValue2RiskPlanField, InvestorID),
       {KV_TEXT(NetValue2RiskPlanField, InvestorID), KV_CHAR(NetValue2RiskPlanField, AccountType),
        KV_TEXT(NetValue2RiskPlanField, BrokerID), KV_INT(NetValue2RiskPlanField, GroupObjID),
        KV_INT(NetValue2RiskPlanField, IsToAll),
        FieldInfo{"Low", offsetof(NetValue2RiskPlanField, NetValueArea), 8, Type::Double},
        FieldInfo{"High", offsetof(NetValue2RiskPlanField, NetValueArea) + 8, 8, Type::Double},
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
  };
  return kinds;
}

// The login answer's rights and names that a user line may set.
const KindInfo& UserKind() {
  static const KindInfo kind = {
      "user", 0x40009, sizeof(RspUserLoginField), SIZE_MAX,
      {KV_CHAR(RspUserLoginField, priority), KV_CHAR(RspUserLoginField, AutoForceClose),
       KV_CHAR(RspUserLoginField, PositionSyncMode), KV_CHAR(RspUserLoginField, OrderRight),
       KV_CHAR(RspUserLoginField, riskManager), KV_CHAR(RspUserLoginField, FondManager),
       KV_CHAR(RspUserLoginField, InvestManager), KV_TEXT(RspUserLoginField, FundManagerName),
       KV_TEXT(RspUserLoginField, RiskManagerName), KV_TEXT(RspUserLoginField, InvestManagerName)}};
  return kind;
}

#undef KV_TEXT
#undef KV_CHAR
#undef KV_INT
#undef KV_DOUBLE

const KindInfo* FindKind(const std::string& kind) {
  for (const KindInfo& info : Kinds()) {
    if (kind == info.kind) return &info;
  }
  return nullptr;
}

bool SetField(const KindInfo& kind, std::string& bytes, const std::string& name, const std::string& value) {
  for (const FieldInfo& field : kind.fields) {
    if (name != field.name) continue;
    char* at = bytes.data() + field.offset;
    switch (field.type) {
      case Type::Text:
        if (value.size() >= field.size) return false;
        std::memcpy(at, value.data(), value.size());
        return true;
      case Type::Char:
        if (value.size() != 1) return false;
        *at = value[0];
        return true;
      case Type::Int: {
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0') return false;
        const int32_t v = static_cast<int32_t>(number);
        std::memcpy(at, &v, 4);
        return true;
      }
      case Type::Double: {
        std::istringstream in(value);
        in.imbue(std::locale::classic());
        double v = 0;
        if (!(in >> v) || !in.eof()) return false;
        std::memcpy(at, &v, 8);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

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

bool DemoBook::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (kind == "user") {
      DemoUser user;
      if (!(words >> user.userId >> user.password)) return fail("user needs an id and a password");
      RspUserLoginField answer{};
      answer.priority = '0';
      answer.OrderRight = '0';
      user.answer = Bytes(answer);
      std::string pair;
      while (words >> pair) {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || !SetField(UserKind(), user.answer, pair.substr(0, equals), pair.substr(equals + 1)))
          return fail("bad user field " + pair);
      }
      m_users.push_back(user);
      continue;
    }
    // The quote front's prices.
    if (kind == "quote") continue;
    const KindInfo* info = FindKind(kind);
    if (info == nullptr) return fail("unknown kind " + kind);
    std::string bytes(info->size, '\0');
    std::string pair;
    while (words >> pair) {
      const size_t equals = pair.find('=');
      if (equals == std::string::npos) return fail("expected field=value, got " + pair);
      if (!SetField(*info, bytes, pair.substr(0, equals), pair.substr(equals + 1))) {
        return fail("bad field " + pair);
      }
    }
    m_records.push_back(Record{kind, bytes});
  }
  return true;
}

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

Frame AnswerFrame(const Frame& request, std::string body, bool isLast) {
  Frame frame;
  frame.header.version = KelvoPdu::VersionMonitor;
  frame.header.messageId = request.header.messageId | KelvoPdu::AnswerBit;
  frame.header.requestId = request.header.requestId;
  frame.header.isLast = isLast ? 1 : 0;
  frame.body = std::move(body);
  return frame;
}

int32_t IdAtStart(const std::string& bytes) {
  int32_t id = 0;
  if (bytes.size() >= sizeof id) std::memcpy(&id, bytes.data(), sizeof id);
  return id;
}

}  // namespace

void DemoBook::ServePlans(ScriptedRiskServer& server) const {
  // Bands: the queried account's rows, then an end naming the account.
  server.OnRequest(kMsgQryNetValue2RiskPlan, [bands = Records("band")](const Frame& request) {
    QryNetValue2RiskPlanField query{};
    std::memcpy(&query, request.body.data(), std::min(request.body.size(), sizeof query));
    const std::string account(query.InvestorID, strnlen(query.InvestorID, sizeof query.InvestorID));
    std::vector<Frame> answers;
    for (const std::string& band : bands) {
      if (account == std::string(band.c_str() + offsetof(NetValue2RiskPlanField, InvestorID)))
        answers.push_back(AnswerFrame(request, band, false));
    }
    NetValue2RiskPlanField end{};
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
    if (chosen.empty()) {
      PoolInfoField unknown{};
      unknown.PoolId = poolId;
      chosen.push_back(Bytes(unknown));
    }
    std::vector<Frame> answers;
    for (size_t k = 0; k < chosen.size(); ++k) answers.push_back(AnswerFrame(request, chosen[k], k + 1 == chosen.size()));
    return answers;
  });
}

void DemoBook::Serve(ScriptedRiskServer& server) const {
  // The server's own copy of the users: a password change lasts while it runs.
  struct Users {
    std::mutex lock;
    std::vector<DemoUser> list;
  };
  auto users = std::make_shared<Users>();
  users->list = m_users;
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
      known = users->list.empty();
      for (const DemoUser& user : users->list) {
        if (strncmp(user.userId.c_str(), login.UserID, sizeof login.UserID) != 0 ||
            strncmp(user.password.c_str(), login.Password, sizeof login.Password) != 0)
          continue;
        known = true;
        std::memcpy(&accepted, user.answer.data(), std::min(user.answer.size(), sizeof accepted));
        break;
      }
    }
    std::memcpy(accepted.UserID, login.UserID, sizeof accepted.UserID - 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(accepted.TradingDay, sizeof accepted.TradingDay, "%Y%m%d", &local);
    std::strftime(accepted.LoginTime, sizeof accepted.LoginTime, "%H:%M:%S", &local);
    answer.body = Bytes(accepted);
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
    std::string error = ErrorBlock(5, "用户不存在");
    {
      std::lock_guard<std::mutex> hold(users->lock);
      for (DemoUser& user : users->list) {
        if (user.userId != userId) continue;
        if (user.password != oldPassword) {
          error = ErrorBlock(4, "原密码错误");
        } else if (newPassword.empty()) {
          error = ErrorBlock(6, "新密码不能为空");
        } else {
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
    answer.body = Bytes(update) + error;
    return std::vector<Frame>{answer};
  });
  ServePlans(server);
  for (const KindInfo& kind : Kinds()) {
    if (kind.query == 0) continue;
    const std::vector<std::string> records = Records(kind.kind);
    const size_t accountOffset = kind.accountOffset;
    const size_t size = kind.size;
    server.OnRequest(kind.query, [records, accountOffset, size](const Frame& request) {
      // The account a query names is the text at its start.
      const std::string account(request.body.c_str(), strnlen(request.body.c_str(), std::min<size_t>(13, request.body.size())));
      std::vector<std::string> chosen;
      for (const std::string& record : records) {
        if (accountOffset != SIZE_MAX && !account.empty() &&
            account != std::string(record.c_str() + accountOffset)) {
          continue;
        }
        chosen.push_back(record);
      }
      return AnswerFrames(request, chosen, static_cast<uint32_t>(size));
    });
  }
}

}  // namespace riskpeer
