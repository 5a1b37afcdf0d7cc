#pragma once
// What every market-data feed does with its interface object, whichever
// family: the start-up steps with their log lines, the fronts, the release,
// the login request and the subscriptions. The feed classes add the
// callbacks and the choice of interface.
//
// Threads: the start-up steps and Release on the user-interface thread;
// ReqUserLogin on an interface thread (through Md); the connected flag is
// written by the interface's thread.
#include <atomic>
#include <cstring>
#include <string>

#include "Kelvo_Log.h"
#include "Md.h"
#include "MdFeedTexts.h"
#include "MdFlowFolder.h"
#include "MdServerList.h"

// The broker id of every market-data login request.
inline constexpr const char* MdLoginBrokerId = "1002";

class ConfigObject;

template <class Api, class LoginRequest>
class MdFeedCore {
 public:
  MdFeedCore(const MdFeedTexts& texts, int kind, Kelvo_Log* log, Md* md, ConfigObject* config)
      : m_texts(texts), m_nKind(kind), m_pLog(log), m_pMd(md), m_pConfig(config) {}
  virtual ~MdFeedCore() { ReleaseApi(); }
  MdFeedCore(const MdFeedCore&) = delete;
  MdFeedCore& operator=(const MdFeedCore&) = delete;

  // Ends the interface's thread (no callback after it) and forgets it.
  void Release() {
    if (ReleaseApi()) m_pLog->Trace(3, "%s", m_texts.release);
  }

  bool HasApi() const { return m_pMdApi != nullptr; }
  bool IsConnected() const { return m_bConnected.load(std::memory_order_acquire); }
  int GetKind() const { return m_nKind; }

  int SubscribeMarketData(char* instrumentIds[], int count) {
    if (m_pMdApi == nullptr) return -1;
    if (m_texts.subscribeEach != nullptr)
      for (int k = 0; k < count; ++k)
        m_pLog->Trace(3, m_texts.subscribeEach, instrumentIds[k] != nullptr ? instrumentIds[k] : "");
    return m_pMdApi->SubscribeMarketData(instrumentIds, count);
  }

  // On an interface thread. Called only while the feed is connected, which it
  // is only after its interface was started.
  int ReqUserLogin(int requestId) {
    m_pLog->Trace(3, "%s", m_texts.loginRequest);
    if (m_pMdApi == nullptr) return -1;
    LoginRequest request{};
    std::strncpy(request.BrokerID, MdLoginBrokerId, sizeof request.BrokerID - 1);
    return m_pMdApi->ReqUserLogin(&request, requestId);
  }

 protected:
  // Steps before the interface is made: an existing one released, the
  // creating line, the flow folder. False when the folder cannot be made.
  bool PrepareInit(const char* flowFolder) {
    if (m_pMdApi != nullptr) {
      m_pLog->Trace(3, "%s", m_texts.alreadyCreated);
      ReleaseApi();
    }
    m_pLog->Trace(3, "%s", m_texts.creating);
    std::string path;
    if (!MakeFlowFolder(flowFolder, &path)) {
      m_pLog->Trace(1, m_texts.flowFolderFail, path.c_str());
      return false;
    }
    return true;
  }

  // Takes the new interface and registers the callback object.
  template <class Spi>
  void AttachApi(Api* api, Spi* spi) {
    m_pMdApi = api;
    if (m_pMdApi == nullptr) return;
    m_pMdApi->RegisterSpi(spi);
    m_pLog->Trace(3, "%s", m_texts.spiRegistered);
  }

  // With the switch on: every server as a front, then the start.
  void StartFronts(const MdServerList& servers, bool switchOn) {
    if (m_pMdApi != nullptr && switchOn) {
      for (const MdServerAddress& server : servers) {
        const std::string front = MdFrontAddress(server);
        m_pMdApi->RegisterFront(front.c_str());
        m_pLog->Trace(4, m_texts.front, front.c_str());
      }
      m_pLog->Trace(3, "%s", m_texts.init);
      m_pMdApi->Init();
    }
    m_pLog->Trace(3, "%s", m_texts.initDone);
  }

  void SetConnected(bool connected) { m_bConnected.store(connected, std::memory_order_release); }

  // What the feeds that report their connection events to Md do with them.
  void ReportFrontConnected() {
    m_pLog->Trace(3, "%s", m_texts.frontConnected);
    SetConnected(true);
    m_pMd->OnFrontConnected(m_nKind);
  }
  void ReportFrontLost() {
    m_pLog->Trace(2, "%s", m_texts.frontLost);
    SetConnected(false);
    m_pMd->OnFrontDisconnected(m_nKind);
  }

  const MdFeedTexts& m_texts;
  const int m_nKind;  // 0 main feed, 1 global feed, in connection events
  Kelvo_Log* m_pLog;      // borrowed
  Md* m_pMd;              // borrowed
  ConfigObject* m_pConfig;  // borrowed; may be null
  Api* m_pMdApi = nullptr;  // owned; ended with its Release
  std::atomic<bool> m_bConnected{false};

 private:
  bool ReleaseApi() {
    if (m_pMdApi == nullptr) return false;
    m_pMdApi->Release();
    m_pMdApi = nullptr;
    SetConnected(false);
    return true;
  }
};
