#pragma once
// The log-upload library object behind CKelvoLogClientApi: the front list,
// the registered callbacks and the connection.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "CKelvoLogClientApi.h"
#include "LogTcpHandler.h"

class KVLogClient final : public CKelvoLogClientApi {
 public:
  // The size of the error block after an answer record.
  static constexpr uint32_t kErrorBlockSize = sizeof(RspInfoField);
  // Longest host text a front keeps.
  static constexpr size_t kMaxHostLength = 127;

  KVLogClient();
  ~KVLogClient();
  KVLogClient(const KVLogClient&) = delete;
  KVLogClient& operator=(const KVLogClient&) = delete;

  void Release() override;
  int Init() override;
  int Reserved1() override;
  int Reserved2() override;
  void RegisterFront(const char* pszFrontAddress) override;
  void RegisterSpi(CKelvoLogClientSpi* pSpi) override;
  int ReqUserLogin(const LogReqUserLoginField* pReqUserLogin, int nRequestID) override;
  int ReqUserLogout(const LogUserLogoutField* pUserLogout, int nRequestID) override;
  void ReqUploadLog(const LogUploadField* pField, int nRequestID, bool bIsLast, const char* pPayload) override;
  void HandleMessage(const char* pBody) override;

  // The registered callbacks, or null; read by the connection's threads.
  CKelvoLogClientSpi* Spi() const { return m_spi.load(); }
  // For tests: the connection, to be fed as the socket engine feeds it.
  LogTcpHandler& Connection() { return m_handler; }

 private:
  // A front keeps its host text, so that a name that did not resolve is
  // looked up again before every connect attempt.
  struct Front {
    std::string host;
    int port;
  };

  // Header with the current tick and is-last 0, then length bytes of record.
  int SendRequest(uint32_t messageId, const void* record, uint32_t length, int nRequestID);

  std::atomic<CKelvoLogClientSpi*> m_spi{nullptr};  // not owned
  std::vector<Front> m_fronts;
  size_t m_nextFront = 0;
  LogTcpHandler m_handler;
};
