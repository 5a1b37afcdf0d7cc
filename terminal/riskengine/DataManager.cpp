/*
 * Runs the data manager's message loop and owns the stores, summary and checks that its handlers
 * work on. Producers put messages in m_queue; Run takes them one at a time on a single thread, and
 * Dispatch finds the handler by type in a table. The order of use is construction, Init, which
 * builds the stores and then the checks that refer to them, and Start. Destruction goes the other
 * way: access from outside is cut, the thread is stopped, and only then are the objects freed.
 */
#include "DataManager.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "AppDataManager.h"
#include "CloseOrderCheck.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "MarketInfo.h"
#include "PositionList.h"
#include "PositionSelection.h"
#include "PositionSummary.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "SessionObjects.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"

namespace {
// A log line's message is cut to this many characters.
constexpr int kLogMessageLimit = 300;
// Bounds one wait on the empty queue, and so how long the loop can go without looking at
// m_stopping.
constexpr int32_t kQueueWaitMs = 10;
// How long destruction waits for a running handler before it says so (and waits on).
constexpr auto kStopWarnInterval = std::chrono::seconds(2);

// Types without the begin and end lines: the per-quote ones and the slices of
// the plans' full pass, several a second each.
bool IsUnloggedType(AdmMsgType type) {
  return type == AdmMsgType::RtnMarket || type == AdmMsgType::RtnMarketPrice ||
         type == AdmMsgType::EvaluateAccounts;
}
}  // namespace

// The object is published before Init and Start have run, so messages may already arrive; they
// stay in m_queue until the thread takes them.
DataManager::DataManager() { SetAppDataManagerQueue(this); }

DataManager::~DataManager() {
  // Nobody reaches the object once these are clear; the session's clear waits
  // for calls in progress.
  ClearAppDataManager(this);
  // Another data manager may have been registered meanwhile, and its registration must survive.
  // The handle is confined to the block so that it is released before the clear below, which waits
  // for calls in progress.
  bool queueIsMine = false;
  {
    DataManagerQueueHandle current = GetAppDataManagerQueue();
    queueIsMine = current && current.operator->() == this;
  }
  if (queueIsMine) SetAppDataManagerQueue(nullptr);
  // Handlers use everything freed below, so the thread has to be out of its loop first.
  StopThread();
  // The checks hold references to the list, the summary and the stores.
  m_positionSelection.reset();
  m_closeOrderCheck.reset();
  m_profitRatioCheck.reset();
  m_productLimitCheck.reset();
  m_positionList.reset();
  SharedData.reset();
  PositionsByInstrument.clear();
  PositionsByUnderlying.clear();
  Summary.reset();
  // The stores call back into this object while they free their positions.
  if (VirAccounts) VirAccounts->SetPositionEvents(nullptr);
  // The null checks cover an object destroyed before Init made the stores.
  if (RealAccounts) RealAccounts->SetDataManager(nullptr);
  VirAccounts.reset();
  RealAccounts.reset();
  PlanStore.reset();
  Risks.clear();
  Quotes.clear();
  GroupAccounts.clear();
  // Whatever was still queued when the loop ended is dropped without being handled.
  m_queue.RemoveAll();
}

void DataManager::SetNames(const char* shfx, const char* cffe, const char* night) {
  ShfxWindow = shfx ? shfx : "";
  CffeWindow = cffe ? cffe : "";
  NightWindow = night ? night : "";
}

// Finish this before Start: the members are assigned without a lock, and handlers use them from
// the thread.
void DataManager::Init(MonitorApi* monitor, Kelvo_Log* log, const PublicData* publicData,
                       InstrumentManager* instruments) {
  m_positionList = std::make_unique<PositionList>();
  Monitor = monitor;
  // Pairs with the acquire load in Log, which can run on a different thread from Init.
  m_log.store(log, std::memory_order_release);
  // A private copy, default-built when the caller has none. The plan store gets a pointer to this
  // copy, so the caller's object need not outlive Init.
  SharedData = publicData ? std::make_unique<PublicData>(*publicData) : std::make_unique<PublicData>();
  Instruments = instruments;
  PlanStore = std::make_unique<VirtualRiskPlanManager>();
  PlanStore->Init(log, SharedData.get());
  VirAccounts = std::make_unique<VirtualAccountManager>(log);
  VirAccounts->SetPositionEvents(this);
  RealAccounts = std::make_unique<RealAccountManager>(Instruments);
  RealAccounts->SetDataManager(this);
  Summary = std::make_unique<PositionSummary>();
  // The checks keep references to the stores, so these must exist by now and may not be replaced
  // while the checks live. This object itself is passed as the services they call.
  m_productLimitCheck = std::make_unique<ProductLimitRiskCheck>(*VirAccounts, *this, log);
  m_profitRatioCheck = std::make_unique<ProfitRatioRiskCheck>(*VirAccounts, *this, log);
  m_closeOrderCheck = std::make_unique<CloseOrderCheck>(*VirAccounts, *this);
  m_positionSelection =
      std::make_unique<PositionSelection>(*VirAccounts, *RealAccounts, *m_positionList, *Summary, Instruments, *this);
}

void DataManager::Start() {
  // A second call while a thread exists does nothing.
  if (m_thread != nullptr) return;
  {
    std::lock_guard<std::mutex> lock(m_runMutex);
    // Set here and not in Run: if StopThread came before the new thread had got going, it would
    // otherwise see false and delete the thread too early.
    m_running = true;
  }
  // Run reads m_thread in its loop condition, so the pointer is stored before Resume is called.
  m_thread = new Kelvo_Thread(&DataManager::ThreadEntry, this, 0, "DataManager");
  m_thread->Resume();
}

// The thread takes a plain function, so the object travels as the argument.
uint32_t DataManager::ThreadEntry(void* argument) {
  static_cast<DataManager*>(argument)->Run();
  return 1;
}

void DataManager::Run() {
  // If a stop is requested before the first pass, the body is skipped but m_running is still
  // cleared below, so StopThread does not wait forever.
  while (!m_stopping.load(std::memory_order_acquire) && m_thread->Running()) {
    Kelvo_QueueObject* taken = m_queue.RemoveItemAtHead(kQueueWaitMs);
    if (taken == nullptr) continue;
    // The cast is unchecked, so only AdmMsg objects may be put in m_queue. The unique_ptr frees
    // the message after Dispatch, along with any payload the handler did not take out.
    std::unique_ptr<AdmMsg> message(static_cast<AdmMsg*>(taken));
    Dispatch(*message);
  }
  std::lock_guard<std::mutex> lock(m_runMutex);
  // Changed and announced under the mutex that StopThread waits with, so the wake-up cannot fall
  // between its test and its wait.
  m_running = false;
  m_runEnded.notify_all();
}

void DataManager::StopThread() {
  m_stopping.store(true, std::memory_order_release);
  if (m_thread == nullptr) return;
  // Wakes a loop waiting on an empty queue, after m_stopping is set so that it sees the request.
  m_queue.Signal();
  {
    std::unique_lock<std::mutex> lock(m_runMutex);
    // The predicate is tested before each wait, so an end that was announced earlier is not
    // missed. A handler that runs for 5 more seconds produces two log lines, at about 2 and 4
    // seconds.
    while (!m_runEnded.wait_for(lock, kStopWarnInterval, [this] { return !m_running; }))
      LogError("DataManager", "<error> thread still busy in a handler, waiting");
  }
  // Reached only after Run has left its loop, so no handler is cut short.
  m_thread->Stop();
  delete m_thread;
  m_thread = nullptr;
}

// Does not wait, and returns null when nothing is queued. The message bypasses Dispatch, so the
// caller owns it and must see to its handling.
std::unique_ptr<AdmMsg> DataManager::TakeQueued() {
  return std::unique_ptr<AdmMsg>(static_cast<AdmMsg*>(m_queue.RemoveItemAtHead(0)));
}

// Like TakeQueued, but waits up to waitMs for a message to arrive.
std::unique_ptr<AdmMsg> DataManager::WaitQueued(int32_t waitMs) {
  return std::unique_ptr<AdmMsg>(static_cast<AdmMsg*>(m_queue.RemoveItemAtHead(waitMs)));
}

const std::array<DataManager::Handler, kAdmMsgTypeCount>& DataManager::Handlers() {
  // Built once, on the first call; the language makes that initialisation thread-safe. Slots start
  // as null, and only Reserved51 and Reserved52 stay so. A new type needs its line here, or
  // Dispatch ignores it without an error.
  static const std::array<Handler, kAdmMsgTypeCount> handlers = [] {
    std::array<Handler, kAdmMsgTypeCount> table{};
    // The index is not checked, so a type must lie below kAdmMsgTypeCount.
    auto set = [&table](AdmMsgType type, Handler handler) { table[static_cast<size_t>(type)] = handler; };
    set(AdmMsgType::RtnMarket, &DataManager::ReciveRtnMarket);
    set(AdmMsgType::RtnMon, &DataManager::ReciveRtnVirMon);
    set(AdmMsgType::VirAcc, &DataManager::ReciveAcc);
    set(AdmMsgType::RealAcc, &DataManager::ReciveRealAcc);
    set(AdmMsgType::RspQryMon, &DataManager::ReciveRspMon);
    set(AdmMsgType::RtnVirPos, &DataManager::ReciveRtnPos);
    set(AdmMsgType::RtnRealPos, &DataManager::ReciveRtnRealPos);
    set(AdmMsgType::RtnAmo, &DataManager::ReciveRtnVirAmo);
    set(AdmMsgType::RspQryVirPos, &DataManager::ReciveRspVirPos);
    set(AdmMsgType::RspQryRealPos, &DataManager::ReciveRspRealPos);
    set(AdmMsgType::RspSinglePos, &DataManager::ReciveQrysinglePos);
    set(AdmMsgType::RspSingleRealPos, &DataManager::ReciveRspSingleRealPos);
    set(AdmMsgType::RspQryPosFin, &DataManager::ReciveQryPosFinish);
    set(AdmMsgType::RspQryRealPosFin, &DataManager::ReciveQryRealPosFinish);
    set(AdmMsgType::RtnMarketPrice, &DataManager::ReciveRtnMarketPrice);
    set(AdmMsgType::SetVirPlanWnd, &DataManager::SetVirWnd);
    set(AdmMsgType::ChangeAccInfo, &DataManager::HanChangeAccInfo);
    set(AdmMsgType::SetAccInfoWnd, &DataManager::SetAccInfoWnd);
    set(AdmMsgType::SetVirAccWnd, &DataManager::SetVirAccWnd);
    set(AdmMsgType::SetTotalWnd, &DataManager::SetTotalWnd);
    set(AdmMsgType::SetVirPosWnd, &DataManager::SetVirPosWnd);
    set(AdmMsgType::SetRealPosWnd, &DataManager::SetRealPosWnd);
    set(AdmMsgType::SetRiskWnd, &DataManager::SetRiskWnd);
    set(AdmMsgType::SetGlConfig, &DataManager::HanSetGlConfig);
    set(AdmMsgType::SetRiskConfig, &DataManager::HanSetRiskConfig);
    set(AdmMsgType::SetMkWnd, &DataManager::SetMkWnd);
    set(AdmMsgType::ReqAllAccount, &DataManager::HanReqAllAccount);
    set(AdmMsgType::ReqClearSpecPos, &DataManager::HanReqClearSpecPos);
    set(AdmMsgType::ReqClearHedgePos, &DataManager::HanReqClearHedgePos);
    set(AdmMsgType::ReqStopProfitClose, &DataManager::HanReqStopProfitClose);
    set(AdmMsgType::SetProductLimitWnd, &DataManager::SetProductLimitWnd);
    set(AdmMsgType::ReqAccountPos, &DataManager::HanReqAccountPos);
    set(AdmMsgType::ReqHeldInstruments, &DataManager::HanReqHeldInstruments);
    set(AdmMsgType::ReqVirAccRatios, &DataManager::HanReqVirAccRatios);
    set(AdmMsgType::ReqGroupPos, &DataManager::HanReqGroupPos);
    set(AdmMsgType::SetServerTime, &DataManager::HanSetServerTime);
    set(AdmMsgType::ReqVirAccData, &DataManager::HanReqVirAccData);
    set(AdmMsgType::ReqRealPosProductRefresh, &DataManager::HanReqRealPosProductRefresh);
    set(AdmMsgType::SetGlobalProfitRatio, &DataManager::HanSetGlobalProfitRatio);
    set(AdmMsgType::SetProductProfitRatio, &DataManager::HanSetProductProfitRatio);
    set(AdmMsgType::ProductLimit, &DataManager::HanProductLimit);
    set(AdmMsgType::ReCheckProductLimit, &DataManager::HanReCheckProductLimit);
    set(AdmMsgType::ClearProductLimit, &DataManager::HanClearProductLimit);
    set(AdmMsgType::CloseOrder, &DataManager::HanCloseOrder);
    set(AdmMsgType::ReqAllVirPos, &DataManager::HanReqAllVirPos);
    set(AdmMsgType::ReqSelectPos, &DataManager::HanReqSelectPos);
    set(AdmMsgType::ReqPosSelRows, &DataManager::HanReqPosSelRows);
    set(AdmMsgType::ReqPosSelExport, &DataManager::HanReqPosSelExport);
    set(AdmMsgType::ReqPosSelExportAll, &DataManager::HanReqPosSelExportAll);
    set(AdmMsgType::SetSelectPosFilter, &DataManager::HanSetSelectPosFilter);
    set(AdmMsgType::ReqAllVirPosByProduct, &DataManager::HanReqAllVirPosByProduct);
    set(AdmMsgType::RefreshRealPosByProduct, &DataManager::HanRefreshRealPosByProduct);
    set(AdmMsgType::ReqRealPosByProduct, &DataManager::HanReqRealPosByProduct);
    set(AdmMsgType::ReqVirPosProductRefresh, &DataManager::HanReqVirPosProductRefresh);
    set(AdmMsgType::ReqVirPosInstrumentRefresh, &DataManager::HanReqVirPosInstrumentRefresh);
    set(AdmMsgType::DropAccountSelectedPos, &DataManager::HanDropAccountSelectedPos);
    set(AdmMsgType::RspPoolFin, &DataManager::ReciveRspPoolFin);
    set(AdmMsgType::RspPool, &DataManager::ReciveRspPool);
    set(AdmMsgType::RspPlan, &DataManager::ReciveRspPlan);
    set(AdmMsgType::RspPlanFin, &DataManager::ReciveRspPlanFin);
    set(AdmMsgType::RtnPlanUpdate, &DataManager::RtnPlanUpd);
    set(AdmMsgType::RtnNet2PlanUpdate, &DataManager::RtnNet2PlanUpdate);
    set(AdmMsgType::RspNet2Plan, &DataManager::ReciveRspNet2Plan);
    set(AdmMsgType::RspNet2PlanFin, &DataManager::ReciveRspNet2PlanFinish);
    set(AdmMsgType::WndQryPlan, &DataManager::ReciveWndQryVirPlan);
    set(AdmMsgType::WndQryValue, &DataManager::ReciveQryVirValue);
    set(AdmMsgType::RspLogin, &DataManager::HanRspReLogin);
    set(AdmMsgType::ReqCurrTime, &DataManager::HanReciveCurrentTime);
    set(AdmMsgType::ReqSetTradingDay, &DataManager::HanReciveTradingDay);
    set(AdmMsgType::EvaluateAccounts, &DataManager::HanEvaluateAccounts);
    return table;
  }();
  return handlers;
}

void DataManager::Dispatch(AdmMsg& message) {
  const auto type = static_cast<int32_t>(message.Type);
  const bool logged = !IsUnloggedType(message.Type);
  // A Begin line without its End line in the log shows which handler was still running.
  if (logged) LogApp("AdmMsg", "Begin [%d]", type);
  if (type >= 0 && type < kAdmMsgTypeCount) {
    // A type with a null slot is logged but otherwise ignored.
    if (Handler handler = Handlers()[static_cast<size_t>(type)]) {
      // An exception leaving here would escape the thread's loop. Caught, it costs only this
      // message and the loop goes on, but changes the handler made before throwing remain.
      try {
        (this->*handler)(message);
        // Stands inside the try block after the handler, so a handler that throws gets no
        // follow-up.
        FollowUpEvaluations(message.Type);
      } catch (const std::exception& error) {
        LogError("AdmMsg", "<error> handler of [%d] failed: %s", type, error.what());
      } catch (...) {
        LogError("AdmMsg", "<error> handler of [%d] failed", type);
      }
    }
  }
  if (logged) LogApp("AdmMsg", "End [%d]", type);
}

// Builds lines such as "<app>[     Adm][          ][      AdmMsg] - Begin [20]". Without a log the
// message is dropped.
void DataManager::Log(int level, const char* kind, const char* name, const char* format, va_list args) const {
  Kelvo_Log* log = m_log.load(std::memory_order_acquire);
  if (log == nullptr) return;
  char prefix[128];
  std::snprintf(prefix, sizeof(prefix), "%s[%8s][%10s][%12s]", kind, "Adm", "", name ? name : "");
  // The extra byte holds the terminator: a message of 350 characters keeps its first 300.
  char text[kLogMessageLimit + 1];
  std::vsnprintf(text, sizeof(text), format, args);
  // The finished text is passed as an argument and not as the format, so a percent sign in it is
  // printed as it stands.
  log->Trace(level, "%s - %s", prefix, text);
}

void DataManager::LogApp(const char* name, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  Log(3, "<app>", name, format, args);
  va_end(args);
}

// Goes out at level 1, where LogApp uses 3.
void DataManager::LogError(const char* name, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  Log(1, "<error>", name, format, args);
  va_end(args);
}

// The result points into the entry that Quotes holds, so it must not be kept beyond that entry's
// life. No lock is taken, so a call must not overlap a change to Quotes.
const DepthMarketData* DataManager::GetMarketInfo(const char* instrumentId) const {
  if (instrumentId == nullptr) return nullptr;
  auto found = Quotes.find(instrumentId);
  return found == Quotes.end() ? nullptr : &found->second->m_DepthMarketData;
}
