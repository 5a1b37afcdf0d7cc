#pragma once
// Sends files to the log server over one object of the log-upload library:
// logs in on every connection, with the password setting of the
// configuration, and uploads a file in pieces of at most 850 bytes. The
// callbacks run on the library's socket threads, UploadFile on the owner's
// worker thread, Connect and Release where the owner starts and stops.
#include <atomic>
#include <cstdint>

#include "CKelvoLogClientApi.h"
#include "CKelvoLogClientSpi.h"

class ConfigObject;
class Kelvo_Log;
class LogUploadWorker;

class LogUploadClient : public CKelvoLogClientSpi {
 public:
  static constexpr int kPieceSize = 850;
  static constexpr char kUserId[] = "QoraClient";

  // The owner is borrowed; the configuration and the program log are the
  // application's at this moment (GetAppConfigObject, GetTerminalLog).
  explicit LogUploadClient(LogUploadWorker* owner);
  // Releases the library object when Release has not. A subclass whose
  // callbacks use its own members calls Release in its own destructor: the
  // callbacks run until the library object goes.
  virtual ~LogUploadClient();
  LogUploadClient(const LogUploadClient&) = delete;
  LogUploadClient& operator=(const LogUploadClient&) = delete;

  // Makes the library object (releasing an earlier one first) and connects to
  // the configuration's log server, "protocol://address:port".
  void Connect();
  // Waits for a callback under way; none runs after it.
  void Release();
  // Sends the file's bytes under name (at most 99 characters). False, with
  // nothing sent, for a file that is missing or cannot be read whole, or
  // without a library object; an empty file sends nothing and gives true.
  bool UploadFile(const char* path, const char* name);
  bool IsLoggedIn() const;
  // The library's result; -1 without a library object.
  int ReqUserLogin(const char* userId, const char* password, const char* text, int requestId);

  void OnFrontConnected() override;
  void OnFrontDisconnected(int nReason) override;
  void OnRspUserLogin(const LogRspUserLoginField* pRspUserLogin, const RspInfoField* pRspInfo, int nRequestID,
                      bool bIsLast) override;
  void OnRspUserLogout(const LogUserLogoutField* pUserLogout, const RspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override;
  void OnRspError(const RspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

 private:
  void Trace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  std::atomic<int32_t> m_nRequestID{0};  // the login on the socket thread, uploads on the worker's
  std::atomic<bool> m_bLoggedIn{false};
  CKelvoLogClientApi* m_pApi = nullptr;  // owned; freed by Release
  LogUploadWorker* m_pOwner;             // borrowed
  ConfigObject* m_pConfig;               // the application's
  Kelvo_Log* m_pLog;                     // the program log, not owned
};
