/*
 * Logs in to a log server and uploads files to it in pieces. Connect creates the interface,
 * registers this object for callbacks and sets the front before Init; the connected callback then
 * sends the login, and a successful answer sets m_bLoggedIn and notifies the owner. A lost
 * connection, a logout or a failed login clears the flag.
 */
#include "LogUploadClient.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommonHelpers.h"
#include "ConfigObject.h"
#include "Kelvo_Log.h"
#include "LogUploadWorker.h"
#include "SessionObjects.h"
#include "WholeFile.h"

LogUploadClient::LogUploadClient(LogUploadWorker* owner)
    : m_pOwner(owner), m_pConfig(GetAppConfigObject()), m_pLog(GetTerminalLog()) {}

LogUploadClient::~LogUploadClient() {
  if (m_pApi != nullptr) m_pApi->Release();
}

void LogUploadClient::Trace(int level, const char* format, ...) {
  // Without a log this does nothing, so callers trace without a check of their own.
  if (m_pLog == nullptr) return;
  va_list args;
  va_start(args, format);
  m_pLog->print(level, format, args);
  va_end(args);
}

void LogUploadClient::Connect() {
  if (m_pApi != nullptr) {
    Trace(4, "The log api has already created, release it first.");
    m_pApi->Release();
    m_pApi = nullptr;
  }
  m_pApi = CKelvoLogClientApi::CreateFtdcLogApi("", false);
  if (m_pApi == nullptr) return;
  m_pApi->RegisterSpi(this);

  char front[1024] = {};
  if (m_pConfig != nullptr) {
    std::snprintf(front, sizeof front, "%s://%s:%ld", m_pConfig->m_strLogProtocol.c_str(),
                  m_pConfig->m_strLogAddr.c_str(), static_cast<long>(m_pConfig->m_nLogPort));
  }
  int parts = 1;
  for (const char* at = front; *at != '\0'; ++at) parts += *at == ':' ? 1 : 0;
  if (m_pConfig == nullptr || parts != 3) {
    Trace(3, "<error> address is wrong");
    // The interface stays created but is not started; the next Connect, Release or the destructor
    // frees it.
    return;
  }
  m_pApi->RegisterFront(front);
  Trace(4, "<debug>Log-[%s]", front);
  m_pApi->Init();
}

void LogUploadClient::Release() {
  if (m_pApi != nullptr) {
    m_pApi->Release();
    // Cleared so that the destructor or a later Connect does not release the interface a second
    // time.
    m_pApi = nullptr;
  }
  Trace(3, "Log-Release");
}

bool LogUploadClient::IsLoggedIn() const { return m_bLoggedIn.load(); }

int LogUploadClient::ReqUserLogin(const char* userId, const char* password, const char* text, int requestId) {
  Trace(3, "Log-ReqUserLogin");
  LogReqUserLoginField login{};
  CopyText(login.UserID, userId);
  CopyText(login.Password, password);
  CopyText(login.Text131, text);
  // Without an interface nothing is sent and the result is -1.
  const int result = m_pApi != nullptr ? m_pApi->ReqUserLogin(&login, requestId) : -1;
  // Unlike a plain memset, this wipe is not optimised away although login is not read again.
  explicit_bzero(login.Password, sizeof login.Password);  // the library took its copy
  return result;
}

void LogUploadClient::OnFrontConnected() {
  Trace(4, "Log-OnFrontConnected");
  // Sent on each connect, so a reconnect logs in again after OnFrontDisconnected cleared the flag.
  ReqUserLogin(kUserId, m_pConfig != nullptr ? m_pConfig->m_strLogPassword.c_str() : "", "", m_nRequestID++);
}

void LogUploadClient::OnFrontDisconnected(int nReason) {
  (void)nReason;
  m_bLoggedIn.store(false);
}

void LogUploadClient::OnRspUserLogin(const LogRspUserLoginField* pRspUserLogin, const RspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast) {
  (void)pRspUserLogin, (void)nRequestID;
  Trace(3, "Log-OnRspUserLogin");
  // A null error record counts as success, just as error id 0 does.
  if (bIsLast && (pRspInfo == nullptr || pRspInfo->ErrorID == 0)) {
    // Set before the owner is notified, so that an owner checking IsLoggedIn on the notice finds
    // it true.
    m_bLoggedIn.store(true);
    Trace(3, "Log-Login success");
    if (m_pOwner != nullptr) m_pOwner->NotifyLoggedIn();
  } else {
    m_bLoggedIn.store(false);
    Trace(3, "Log-Login failed");
  }
}

void LogUploadClient::OnRspUserLogout(const LogUserLogoutField* pUserLogout, const RspInfoField* pRspInfo,
                                      int nRequestID, bool bIsLast) {
  (void)pUserLogout, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  Trace(3, "Log-OnRspUserLogout");
  m_bLoggedIn.store(false);
}

void LogUploadClient::OnRspError(const RspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
  (void)nRequestID, (void)bIsLast;
  const int errorId = pRspInfo != nullptr ? pRspInfo->ErrorID : 0;
  const char* message = pRspInfo != nullptr ? pRspInfo->ErrorMsg : "";
  // The length is bounded by the field's size, so a message that fills it without a terminator is
  // not read past its end.
  const int length = pRspInfo != nullptr ? static_cast<int>(strnlen(message, sizeof pRspInfo->ErrorMsg)) : 0;
  Trace(3, "Log-OnRspError, err id : %d, err msg : %.*s", errorId, length, message);
}

bool LogUploadClient::UploadFile(const char* path, const char* name) {
  LogUploadField record{};
  CopyText(record.FileName, name);
  std::string bytes;
  if (m_pApi == nullptr || !ReadWholeFile(path, bytes)) return false;
  const size_t size = bytes.size();
  // Rounds up: with pieces of 1000 bytes, a file of 2500 makes 3, the last holding 500. An empty
  // file makes none, so nothing is sent and the result is still true.
  const size_t pieces = size / kPieceSize + (size % kPieceSize != 0 ? 1 : 0);
  for (size_t i = 0; i < pieces; ++i) {
    const size_t offset = i * kPieceSize;
    const bool last = i + 1 == pieces;
    const char* payload = bytes.data() + offset;
    record.PayloadLength = static_cast<int32_t>(last ? size - offset : kPieceSize);
    record.PieceIndex = static_cast<int32_t>(i);
    record.PayloadAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(payload));
    m_pApi->ReqUploadLog(&record, m_nRequestID++, last, payload);
  }
  // True means the file was read and its pieces were handed to the interface, not that the server
  // accepted them.
  return true;
}
