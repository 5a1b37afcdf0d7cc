/*
 * Turns API calls into framed packets for one TcpHandler and moves that handler between the
 * registered fronts. A request passes its record to Send, which has BuildPacket put a header
 * before the bytes and hands the packet to the handler. Connect must come first, because it makes
 * the handler; until then requests return 0 and nothing goes out. Requests return 0 in every case,
 * so a failed send shows only in the log. ReConnect and ConnectSameFront run on the reconnect
 * thread and share the front list and its indexes with Connect under m_frontLock. Release ends the
 * object's life.
 */
#include "KVMoniterClient.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CHeartBeat.h"
#include "InsUnZipCache.h"
#include "Kelvo_KernelDebug.h"
#include "KVClientLog.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"
#include "TcpHandler.h"

namespace {

// Message ids of the requests.
namespace Msg {
// These values go unchanged into the header's messageId, so they are part of the wire format. The
// list is not in numeric order: 0x40022 stands between 0x40007 and 0x40040001. Check a new id
// against the whole list before adding it.
constexpr uint32_t UserLogin = 0x40009;
constexpr uint32_t UserLogout = 0x4000B;
constexpr uint32_t QryInvestorMoney = 0x40001;
constexpr uint32_t QryInvestorPosition = 0x40002;
constexpr uint32_t QryCancelTimes = 0x40003;
constexpr uint32_t QryCancelLimit = 0x40004;
constexpr uint32_t QryPositionLimit = 0x40005;
constexpr uint32_t QryInstrument = 0x40006;
constexpr uint32_t QryInvestor = 0x40007;
constexpr uint32_t QryRealBrokerInfo = 0x40022;
// Differs from QryInvestorMoney (0x40001) only by the added 0x40000000, so ids have to be compared
// over all 32 bits; masking off the high bits would make the two equal.
constexpr uint32_t SendMonitorMsg = 0x40040001;
constexpr uint32_t OffsetOrder = 0x40008;
constexpr uint32_t QryMonitorAccounts = 0x4000A;
constexpr uint32_t QryAccountGlobleConfig = 0x4000C;
constexpr uint32_t QryOrder = 0x4000D;
constexpr uint32_t OrderInsert = 0x4000E;
constexpr uint32_t OrderAction = 0x4000F;
constexpr uint32_t QryInvestorPositionDetail = 0x40010;
constexpr uint32_t QryMonitorMsg = 0x40011;
constexpr uint32_t QryTrade = 0x40012;
constexpr uint32_t QryAccountGroup = 0x40013;
constexpr uint32_t QryAccountStatus = 0x40014;
constexpr uint32_t UpdAccountStatus = 0x40015;
constexpr uint32_t QryAccountAmount = 0x40016;
constexpr uint32_t SubPushInfo = 0x40017;
constexpr uint32_t CheckOrderVerdict = 0x20040018;
constexpr uint32_t QryCheckOrder = 0x40019;
constexpr uint32_t QryRiskValue = 0x4001A;
constexpr uint32_t QryNetValue2RiskPlan = 0x4001B;
constexpr uint32_t QryAllRiskPlan = 0x4001C;
constexpr uint32_t QryCurrentRiskPlan = 0x4001D;
constexpr uint32_t QryRiskPlan = 0x4001E;
constexpr uint32_t QryPoolInfo = 0x4001F;
constexpr uint32_t TradingAccountPasswordUpdate = 0x40020;
constexpr uint32_t QryUnTradeOrder = 0x40021;
constexpr uint32_t QryOptvaluationmodel = 0x40023;
constexpr uint32_t QryExecOrder = 0x40024;
constexpr uint32_t QryProductLimitForbid = 0x40025;
constexpr uint32_t QryInvestorPositionStock = 0x40026;
constexpr uint32_t QryRateInfo = 0x40027;
constexpr uint32_t QryHkMiniPirice = 0x40028;
constexpr uint32_t QryGroupAssetUnit = 0x40029;
constexpr uint32_t QryMultInstrument = 0x4002A;
constexpr uint32_t CheckConditionOrderVerdict = 0x2004002D;
constexpr uint32_t QryCheckConditionOrder = 0x4002E;
// The four submit ids lie outside the 0x400xx run used by most requests, and they are not
// contiguous: 0x19807B is not used in this list.
constexpr uint32_t SubmitCTP = 0x198078;
constexpr uint32_t SubmitCFFEX = 0x198079;
constexpr uint32_t SubmitHS = 0x19807A;
constexpr uint32_t SubmitKingStar = 0x19807C;
constexpr uint32_t QryStockPoolInfo = 0x40030;
constexpr uint32_t SubInvestorPosLimit = 0x40031;
constexpr uint32_t SubInvestorTradeLimit = 0x40032;
constexpr uint32_t TryRiskReset = 0x20040035;
constexpr uint32_t TryRiskAccounts = 0x20040036;
constexpr uint32_t TryRiskMarginRate = 0x20040037;
constexpr uint32_t TryRiskPrice = 0x20040038;
constexpr uint32_t BeginTryRisk = 0x20040039;
constexpr uint32_t SubOrderFee = 0x4003A;
constexpr uint32_t QrySelfTrade = 0x20040040;
constexpr uint32_t QryServerInfo = 0x20040042;
constexpr uint32_t QryOrderEx = 0x40044;
constexpr uint32_t QryUnTradeOrderEx = 0x40045;
constexpr uint32_t QryExecOrderEx = 0x40046;
constexpr uint32_t QryTradeEx = 0x40047;
constexpr uint32_t QryInvestorPositionDetailEx = 0x40048;
constexpr uint32_t Request = 0x40049;
}  // namespace Msg

// Body sizes that are not the request record's own size.
constexpr uint32_t OrderInsertBody = 560;  // older servers read the first 560 bytes
// BuildPacket copies exactly this many bytes from the record's address, so the record must never
// be smaller than its count here. If a record grows, the bytes past the count stay behind until
// the count is changed too.
constexpr uint32_t SubmitCTPBody = 372;
constexpr uint32_t SubmitCFFEXBody = 496;
constexpr uint32_t SubmitHSBody = 960;
constexpr uint32_t SubmitKingStarBody = 800;

}  // namespace

// The base class's special members are defaulted here rather than in the class, so they have one
// definition in this library instead of an inline copy in each user of the header.
CKVMonitorClientApi::CKVMonitorClientApi() = default;
CKVMonitorClientApi::CKVMonitorClientApi(const CKVMonitorClientApi&) = default;
CKVMonitorClientApi& CKVMonitorClientApi::operator=(const CKVMonitorClientApi&) = default;
CKVMonitorClientApi::~CKVMonitorClientApi() = default;

// Builds the client with default timings and no collector folder. Only running out of memory
// becomes null; any other exception from the constructor reaches the caller. The caller owns the
// result and gives it back through Release.
CKVMonitorClientApi* CKVMonitorClientApi::CreateKVMonitorClientApi() {
  try {
    return new KVMoniterClient();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Opens no connection: m_handler stays null until the first Connect. The callback given to
// m_reconnects captures this, so the reconnect thread must have stopped before the members it uses
// are destroyed.
KVMoniterClient::KVMoniterClient(const MonitorTimings& timings, const char* collectorFolder)
    : m_timings(timings),
      m_macs(MacAddressMap::FromSystem()),
      m_terminal(std::make_unique<TerminalInfo>(collectorFolder)),
      m_spi(nullptr),
      m_handler(nullptr),
      m_reconnects([this](ReconnectThread::Kind kind) {
        // Maps a posted kind to its method. Anything other than NextFront retries the current
        // front, so a new kind would need its own branch here.
        if (kind == ReconnectThread::Kind::NextFront) {
          ReConnect();
        } else {
          ConnectSameFront();
        }
      }),
      m_nextFront(0),
      m_currentFront(0) {}

// The reconnect thread is stopped first because its callbacks use both the handler and the fronts.
// After Release the handler pointer is already null, and deleting null does nothing. The fronts
// are owned through raw pointers and are freed here and nowhere else.
KVMoniterClient::~KVMoniterClient() {
  m_reconnects.Stop();
  delete m_handler;
  for (MonitorFront* front : m_fronts) delete front;
}

// Shuts the handler down and then deletes the object itself, so it must have been made with new
// and must not be used after this call. The destructor calls Stop again, so Stop has to tolerate a
// second call.
void KVMoniterClient::Release() {
  m_reconnects.Stop();
  if (m_handler != nullptr) {
    m_handler->Shutdown();
    delete m_handler;
    // Cleared so that the destructor, which runs next through delete this, does not delete the
    // handler a second time.
    m_handler = nullptr;
  }
  delete this;
}

// Each call adds a front and connects to it at once, making it the current one. After Connect(A)
// and Connect(B), m_currentFront is 1 while m_nextFront is still 0, so the first ReConnect goes to
// A, the second to B and the third to A again. A null host is ignored.
void KVMoniterClient::Connect(const char* host, int port) {
  if (host == nullptr) return;
  MonitorFront* front = new MonitorFront;
  front->host = host;
  front->port = port;
  // A front whose address does not resolve is still added to the list, so it takes its turn in
  // ReConnect like the others.
  front->resolved = front->address.Init(host, port) != 0;
  const char* text = front->ConnectText();
  {
    Kelvo_AutoLock guard(&m_frontLock);
    m_fronts.push_back(front);
    // The list has just grown, so size() is at least 1 and the subtraction cannot wrap.
    // m_nextFront is left alone, which keeps the rotation where it was.
    m_currentFront = m_fronts.size() - 1;
  }
  // One handler serves all fronts. Later calls reuse it with another address, so it is made only
  // when none exists.
  if (m_handler == nullptr) m_handler = new TcpHandler(this);
  m_handler->Connect(text, port);
  KVClientLog::Trace(1, "Connect to [%s:%d]", text, port);
}

// The callback object is not owned: neither Release nor the destructor deletes it. Null is
// accepted and turns off the callback in ReConnect. The log line shows only the low 32 bits of the
// pointer.
void KVMoniterClient::RegisterSpi(CKVMonitorClientSpi* spi) {
  KVClientLog::Trace(1, "RegisterSpi 0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(spi)));
  // Pairs with the acquire load in Spi(): a thread that reads the new pointer also sees everything
  // written to the callback object before it was registered.
  m_spi.store(spi, std::memory_order_release);
}

void KVMoniterClient::OnConnectionLost() {
  if (InsUnZipCache* cache = InsUnZipCache::Instance()) cache->Abandon(this);
}

// Closes the old connection, gives up its download and only then picks the next front. Connecting
// first would let the close and the Abandon hit the new connection instead of the old one.
void KVMoniterClient::ReConnect() {
  TcpHandler* handler = m_handler;
  if (handler == nullptr) return;
  // The heartbeat's timers post reconnect requests, so they are stopped before the connection they
  // watch is closed.
  handler->HeartBeat()->Stop();
  handler->Close();
  OnConnectionLost();
  const MonitorFront* front = nullptr;
  {
    Kelvo_AutoLock guard(&m_frontLock);
    // Connect adds its front before it makes the handler, and fronts are not removed while the
    // client lives, so the list normally has an entry here. The test keeps the index below from
    // reading an empty vector.
    if (m_fronts.empty()) return;
    if (m_nextFront >= m_fronts.size()) m_nextFront = 0;
    // Round robin. With three fronts and m_nextFront at 2, this call takes front 2 and leaves 3;
    // the next call finds 3 >= 3, wraps to 0, takes front 0 and leaves 1. With a single front,
    // index 0 is taken every time.
    m_currentFront = m_nextFront++;
    front = m_fronts[m_currentFront];
  }
  KVClientLog::Trace(1, "ReConnect [%s] %d", front->ConnectText(), front->port);
  handler->Connect(front->ConnectText(), front->port);
  // Called after the new connection has been requested and with m_frontLock released, so a
  // callback that calls Connect does not meet a lock held by its own thread.
  if (CKVMonitorClientSpi* spi = Spi()) spi->OnFrontDisconnected(KVMonitorDisconnect::HeartbeatTimeout);
}

// Leaves both indexes alone, so a later ReConnect goes on with the rotation as if this had not
// happened. Unlike ReConnect, it does not stop the heartbeat itself, makes no OnFrontDisconnected
// call, and checks the list before closing, so an empty list leaves the connection open.
void KVMoniterClient::ConnectSameFront() {
  TcpHandler* handler = m_handler;
  if (handler == nullptr) return;
  const MonitorFront* front = nullptr;
  {
    Kelvo_AutoLock guard(&m_frontLock);
    if (m_fronts.empty()) return;
    // The index is in range because Connect and ReConnect set it to an existing entry and the list
    // only grows. The pointer stays valid after the lock is released, since fronts are deleted
    // only in the destructor.
    front = m_fronts[m_currentFront];
  }
  handler->Close();
  OnConnectionLost();
  KVClientLog::Trace(1, "ReConnect [%s] %d", front->ConnectText(), front->port);
  handler->Connect(front->ConnectText(), front->port);
}

// The caller owns the returned packet. bodyLength counts the body alone, so an order insert
// carries 560 there although the packet is longer by the header. The length is cast to int for
// memcat and has to fit one.
Kelvo_String* KVMoniterClient::BuildPacket(uint32_t version, uint32_t messageId, const void* body, uint32_t length,
                                           uint32_t requestId, uint8_t isLast) {
  // The braces zero the header, so a field not set below goes out as 0 and not as leftover stack
  // bytes.
  KelvoPduHeader header{};
  header.version = version;
  header.messageId = messageId;
  header.bodyLength = length;
  header.requestId = requestId;
  header.tick = Kelvo_THREAD_GetTickCount();
  header.isLast = isLast;
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&header, sizeof header);
  // With length 0 the body is never touched, so it may be null.
  if (length > 0) packet->memcat(body, static_cast<int>(length));
  return packet;
}

// The one way out for all requests. A missing handler or a null body with a non-zero length is
// dropped without a log line. The body is copied into the packet before this returns, so callers
// may pass records from their own stack.
int KVMoniterClient::Send(uint32_t messageId, const void* body, uint32_t length, int requestId, uint32_t version,
                          uint8_t isLast) {
  TcpHandler* handler = m_handler;
  if (handler == nullptr || (body == nullptr && length > 0)) return 0;
  Kelvo_String* packet = BuildPacket(version, messageId, body, length, static_cast<uint32_t>(requestId), isLast);
  const int result = handler->SendPacket(packet);
  // A packet still set after SendPacket was not taken over: it is logged and freed here. Null
  // means the handler now owns it, so it must not be touched again.
  if (packet != nullptr) {
    KVClientLog::Trace(1, "[Monitor] - request 0x%08x [%d] not sent (%d)", messageId, requestId, result);
    delete packet;
  }
  return 0;
}

// Needs an earlier Connect, because the local address of the connection selects the hardware
// address. The caller's record is changed: when the adapter map has entries, its MacAddress is
// overwritten; with an empty map the caller's own value is sent.
int KVMoniterClient::ReqUserLogin(ReqUserLoginField* login, int requestId) {
  if (m_handler == nullptr || login == nullptr) return 0;
  const char* local = m_handler->GetLocalAddr()->GetAddr();
  if (!m_macs.Empty()) {
    const std::string mac = m_macs.Lookup(local != nullptr ? local : "");
    // Zeroing first and copying at most size - 1 bytes keeps the field terminated and free of old
    // bytes behind a shorter text. If Lookup gives an empty text, the field goes out as zeros.
    std::memset(login->MacAddress, 0, sizeof login->MacAddress);
    std::memcpy(login->MacAddress, mac.data(), std::min(mac.size(), sizeof login->MacAddress - 1));
  }
  // The precisions bound each read, so a field filled to its end without a terminator is not read
  // past that width.
  KVClientLog::Trace(1, "[Monitor] - ReqUserLogin [%.16s][%s][%.21s]", login->UserID, local != nullptr ? local : "",
                     login->MacAddress);
  // The login is sent with its own protocol version; requests that name no version use the default
  // from Send's declaration.
  return Send(Msg::UserLogin, login, sizeof *login, requestId, KelvoPdu::VersionMonitorLogin);
}

int KVMoniterClient::ReqUserLogout(QryUserField* user, int requestId) {
  if (user != nullptr) KVClientLog::Trace(1, "[Monitor] - ReqUserLogout [%.16s]", user->UserID);
  return Send(Msg::UserLogout, user, sizeof(QryUserField), requestId);
}

int KVMoniterClient::ReqQryInvestorMoney(QryInvestorField* query, int requestId) {
  if (query != nullptr) {
    // Prints the record's first 13 bytes and the next 11 as two texts. The offset and both
    // precisions must follow the record's layout if that changes.
    const char* bytes = reinterpret_cast<const char*>(query);
    KVClientLog::Trace(1, "[Monitor] - ReqQryInvestorMoney [%.13s][%.11s]", bytes, bytes + 13);
  }
  return Send(Msg::QryInvestorMoney, query, sizeof(QryInvestorField), requestId);
}

// This and the similar one-line requests accept a null record: sizeof *q is worked out from the
// type without reading q, and Send then refuses the null body and returns 0.
int KVMoniterClient::ReqQryInvestorPosition(QryInvestorInstrumentField* q, int id) {
  return Send(Msg::QryInvestorPosition, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryCancelTimes(QryInvestorInstrumentField* q, int id) {
  return Send(Msg::QryCancelTimes, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryCancelLimit(QryInvestorInstrumentField* q, int id) {
  return Send(Msg::QryCancelLimit, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryPositionLimit(QryInvestorInstrumentField* q, int id) {
  return Send(Msg::QryPositionLimit, q, sizeof *q, id);
}
// Asks the shared cache first. When CheckAndQueue returns false, nothing is sent and 0 is
// returned, the same value as after a send. Otherwise the query goes out with the date and time
// that the cache filled in. Without a cache the caller's record is sent unchanged.
int KVMoniterClient::ReqQryInstrument(QryInstrumentField* q, int id) {
  if (q == nullptr) return 0;
  InsUnZipCache* cache = InsUnZipCache::Instance();
  if (cache == nullptr) return Send(Msg::QryInstrument, q, sizeof *q, id, KelvoPdu::VersionMonitor, 1);
  uint32_t date = 0;
  uint32_t time = 0;
  if (!cache->CheckAndQueue(this, Spi(), id, reinterpret_cast<const InstrumentField*>(q), &date, &time)) return 0;
  // Built in a separate buffer, so the caller's record is not altered. RecordSize bytes are
  // followed by two 4-byte values, so sizeof(QryInstrumentField) has to equal RecordSize + 8; a
  // larger record would send unset bytes and a smaller one would overrun the buffer.
  char body[sizeof(QryInstrumentField)];
  std::memcpy(body, q, InsUnZipCache::RecordSize);
  std::memcpy(body + InsUnZipCache::RecordSize, &date, 4);
  std::memcpy(body + InsUnZipCache::RecordSize + 4, &time, 4);
  return Send(Msg::QryInstrument, body, sizeof body, id, KelvoPdu::VersionMonitor, 1);
}
int KVMoniterClient::ReqQryInvestor(QryInvestorField* q, int id) { return Send(Msg::QryInvestor, q, sizeof *q, id); }
int KVMoniterClient::ReqQryRealBrokerInfo(QryInvestorField* q, int id) {
  return Send(Msg::QryRealBrokerInfo, q, sizeof *q, id);
}
// Takes no request id, so the header carries 0, as with the order verdicts and the terminal
// submissions.
int KVMoniterClient::ReqSendMonitorMsg(RiskNoticeField* n) { return Send(Msg::SendMonitorMsg, n, sizeof *n, 0); }
int KVMoniterClient::ReqOffsetOrder(ClosePositionField* o, int id) { return Send(Msg::OffsetOrder, o, sizeof *o, id); }

int KVMoniterClient::ReqQryMonitorAccounts(QryUserField* user, int requestId) {
  if (user != nullptr) KVClientLog::Trace(1, "[Monitor] - ReqQryMonitorAccounts [%.16s]", user->UserID);
  return Send(Msg::QryMonitorAccounts, user, sizeof(QryUserField), requestId);
}

int KVMoniterClient::ReqQryAccountGlobleConfig(QryInvestorField* q, int id) {
  return Send(Msg::QryAccountGlobleConfig, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryOrder(QryOrderField* q, int id) { return Send(Msg::QryOrder, q, sizeof *q, id); }
// Sends 560 bytes whatever the size of InputOrderField, so a member placed at or after offset 560
// does not reach the server.
int KVMoniterClient::ReqOrderInsert(InputOrderField* o, int id) { return Send(Msg::OrderInsert, o, OrderInsertBody, id); }
int KVMoniterClient::ReqOrderAction(InputOrderActionField* a, int id) {
  return Send(Msg::OrderAction, a, sizeof *a, id);
}
int KVMoniterClient::ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* q, int id) {
  return Send(Msg::QryInvestorPositionDetail, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryMonitorMsg(QryUserField* q, int id) { return Send(Msg::QryMonitorMsg, q, sizeof *q, id); }
int KVMoniterClient::ReqQryTrade(QryTradeField* q, int id) { return Send(Msg::QryTrade, q, sizeof *q, id); }
int KVMoniterClient::ReqQryAccountGroup(QryUserField* q, int id) {
  return Send(Msg::QryAccountGroup, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryAccountStatus(QryUserField* q, int id) {
  return Send(Msg::QryAccountStatus, q, sizeof *q, id);
}
int KVMoniterClient::ReqUpdAccountStatus(AccountStatusField* s, int id) {
  return Send(Msg::UpdAccountStatus, s, sizeof *s, id);
}
int KVMoniterClient::ReqQryAccountAmount(QryUserField* q, int id) {
  return Send(Msg::QryAccountAmount, q, sizeof *q, id);
}
int KVMoniterClient::ReqSubPushInfo(SubPushInfoField* s, int id) { return Send(Msg::SubPushInfo, s, sizeof *s, id); }
int KVMoniterClient::RspCheckOrder(CheckOrderField* v) { return Send(Msg::CheckOrderVerdict, v, sizeof *v, 0); }
int KVMoniterClient::ReqQryCheckOrder(QryInvestorField* q, int id) {
  return Send(Msg::QryCheckOrder, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryRiskValue(QryRiskValueField* q, int id) {
  return Send(Msg::QryRiskValue, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* q, int id) {
  return Send(Msg::QryNetValue2RiskPlan, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryAllRiskPlan(QryNetValue2RiskPlanField* q, int id) {
  return Send(Msg::QryAllRiskPlan, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* q, int id) {
  return Send(Msg::QryCurrentRiskPlan, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryRiskPlan(RiskPlanUpdateField* q, int id) {
  return Send(Msg::QryRiskPlan, q, sizeof *q, id);
}
// Uses the same record type as ReqQryRiskPlan and ReqQryStockPoolInfo; only the message id tells
// the server which of the three is meant.
int KVMoniterClient::ReqQryPoolInfo(RiskPlanUpdateField* q, int id) {
  return Send(Msg::QryPoolInfo, q, sizeof *q, id);
}
// Writes nothing of the record to the log; if the send fails, Send's line shows only the message
// id, request id and result.
int KVMoniterClient::ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* u, int id) {
  return Send(Msg::TradingAccountPasswordUpdate, u, sizeof *u, id);
}
int KVMoniterClient::ReqQryUnTradeOrder(QryOrderField* q, int id) {
  return Send(Msg::QryUnTradeOrder, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryOptvaluationmodel(QryOptvaluationmodelField* q, int id) {
  return Send(Msg::QryOptvaluationmodel, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryExecOrder(QryExecOrderField* q, int id) {
  return Send(Msg::QryExecOrder, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryProductLimitForbid(QryUserField* q, int id) {
  return Send(Msg::QryProductLimitForbid, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryInvestorPositionStock(QryInvestorPositionStockField* q, int id) {
  return Send(Msg::QryInvestorPositionStock, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryRateInfo(QryRateInfoField* q, int id) { return Send(Msg::QryRateInfo, q, sizeof *q, id); }
int KVMoniterClient::ReqQryHkMiniPirice(QryHkMiniPiriceField* q, int id) {
  return Send(Msg::QryHkMiniPirice, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryGroupAssetUnit(QryGroupAssetUnitField* q, int id) {
  return Send(Msg::QryGroupAssetUnit, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryMultInstrument(QryMultInstrumentField* q, int id) {
  return Send(Msg::QryMultInstrument, q, sizeof *q, id);
}
int KVMoniterClient::RspCheckConditionOrder(CheckConditionOrderRspField* v) {
  return Send(Msg::CheckConditionOrderVerdict, v, sizeof *v, 0);
}
int KVMoniterClient::ReqQryCheckConditionOrder(QryInvestorField* q, int id) {
  return Send(Msg::QryCheckConditionOrder, q, sizeof *q, id);
}
int KVMoniterClient::SubmitCTPUserSystemInfo(CTPUserSystemInfoField* r) {
  return Send(Msg::SubmitCTP, r, SubmitCTPBody, 0);
}
int KVMoniterClient::SubmitCFFEXUserSystemInfo(CFFEXUserSystemInfoField* r) {
  return Send(Msg::SubmitCFFEX, r, SubmitCFFEXBody, 0);
}
int KVMoniterClient::SubmitHSUserSystemInfo(HSUserSystemInfoField* r) {
  return Send(Msg::SubmitHS, r, SubmitHSBody, 0);
}
int KVMoniterClient::SubmitKingStarUserSystemInfo(KingStarUserSystemInfoField* r) {
  return Send(Msg::SubmitKingStar, r, SubmitKingStarBody, 0);
}

// Sends two to four records. The first and last always go out, while the two in the middle are
// skipped when their collected length is 0. The records are locals, which is enough because Send
// copies them before it returns.
void KVMoniterClient::SubmitTerminalInfo(const RspUserLoginField& login) {
  CTPUserSystemInfoField ctp = m_terminal->Ctp(login);
  SubmitCTPUserSystemInfo(&ctp);
  if (m_terminal->KingStarLength() > 0) {
    KingStarUserSystemInfoField kingStar = m_terminal->KingStar(login);
    SubmitKingStarUserSystemInfo(&kingStar);
  }
  if (m_terminal->CffexLength() > 0) {
    CFFEXUserSystemInfoField cffex = m_terminal->Cffex(login);
    SubmitCFFEXUserSystemInfo(&cffex);
  }
  Kelvo_KernelDebugLog(1, "SubmitHSUserSystemInfo");
  HSUserSystemInfoField hundsun = m_terminal->Hundsun(login);
  SubmitHSUserSystemInfo(&hundsun);
}
int KVMoniterClient::ReqQryStockPoolInfo(RiskPlanUpdateField* q, int id) {
  return Send(Msg::QryStockPoolInfo, q, sizeof *q, id);
}
int KVMoniterClient::ReqSubInvestorPosLimit(QryInvestorField* q, int id) {
  return Send(Msg::SubInvestorPosLimit, q, sizeof *q, id);
}
int KVMoniterClient::ReqSubInvestorTradeLimit(QryInvestorField* q, int id) {
  return Send(Msg::SubInvestorTradeLimit, q, sizeof *q, id);
}
// The reset, accounts and begin calls share TryRiskAccountField and differ only in message id. Any
// order between them is up to the caller; nothing here enforces one.
int KVMoniterClient::ReqTryRiskReset(TryRiskAccountField* a, int id) {
  return Send(Msg::TryRiskReset, a, sizeof *a, id);
}
int KVMoniterClient::ReqTryRiskAccounts(TryRiskAccountField* a, int id) {
  return Send(Msg::TryRiskAccounts, a, sizeof *a, id);
}
int KVMoniterClient::ReqTryRiskMarginRate(TryRiskMarginRateField* r, int id) {
  return Send(Msg::TryRiskMarginRate, r, sizeof *r, id);
}
int KVMoniterClient::ReqTryRiskPrice(TryRiskPriceField* p, int id) {
  return Send(Msg::TryRiskPrice, p, sizeof *p, id);
}
int KVMoniterClient::ReqBeginTryRisk(TryRiskAccountField* a, int id) {
  return Send(Msg::BeginTryRisk, a, sizeof *a, id);
}
int KVMoniterClient::ReqSubOrderFee(QryInvestorField* q, int id) { return Send(Msg::SubOrderFee, q, sizeof *q, id); }
int KVMoniterClient::ReqQrySelfTrade(QryUserField* q, int id) { return Send(Msg::QrySelfTrade, q, sizeof *q, id); }
int KVMoniterClient::ReqQryServerInfo(QryUserField* q, int id) {
  return Send(Msg::QryServerInfo, q, sizeof *q, id);
}
// The Ex requests take the same records as their plain forms and change only the message id, here
// 0x40044 instead of 0x4000D.
int KVMoniterClient::ReqQryOrderEx(QryOrderField* q, int id) { return Send(Msg::QryOrderEx, q, sizeof *q, id); }
int KVMoniterClient::ReqQryUnTradeOrderEx(QryOrderField* q, int id) {
  return Send(Msg::QryUnTradeOrderEx, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryExecOrderEx(QryExecOrderField* q, int id) {
  return Send(Msg::QryExecOrderEx, q, sizeof *q, id);
}
int KVMoniterClient::ReqQryTradeEx(QryTradeField* q, int id) { return Send(Msg::QryTradeEx, q, sizeof *q, id); }
int KVMoniterClient::ReqQryInvestorPositionDetailEx(QryInvestorPositionDetailField* q, int id) {
  return Send(Msg::QryInvestorPositionDetailEx, q, sizeof *q, id);
}

int KVMoniterClient::ReqRequest(const char* text, int requestId) {
  if (text == nullptr) return 0;
  // The terminating zero is sent as part of the body: "abc" gives a length of 4 and an empty text
  // a length of 1.
  return Send(Msg::Request, text, static_cast<uint32_t>(std::strlen(text) + 1), requestId);
}
