#include "KVLogClient.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Kelvo_String.h"
#include "Kelvo_Thread.h"

namespace {

// The scheme and its separator ("tcp://") in front of the host; not checked.
constexpr size_t kSchemeLength = 6;

KelvoPduHeader RequestHeader(uint32_t messageId, uint32_t bodyLength, int nRequestID, bool isLast) {
  KelvoPduHeader header{};
  header.version = KelvoPdu::VersionLogUpload;
  header.messageId = messageId;
  header.bodyLength = bodyLength;
  header.requestId = static_cast<uint32_t>(nRequestID);
  header.tick = Kelvo_THREAD_GetTickCount();
  header.isLast = isLast ? 1 : 0;
  return header;
}

}  // namespace

KVLogClient::KVLogClient() : m_handler(*this) {}

KVLogClient::~KVLogClient() {
  // No callback may run on members that are about to go, and no retry connects again.
  m_handler.Shutdown();
}

void KVLogClient::Release() { delete this; }

int KVLogClient::Init() {
  if (m_fronts.empty()) return 0;
  if (m_nextFront >= m_fronts.size()) m_nextFront = 0;
  const Front& front = m_fronts[m_nextFront++];
  // The front in use gives way to the next one.
  m_handler.ConnectFront(front.host.c_str(), front.port);
  return 0;
}

int KVLogClient::Reserved1() { return 0; }

int KVLogClient::Reserved2() { return 0; }

void KVLogClient::RegisterFront(const char* pszFrontAddress) {
  if (pszFrontAddress == nullptr) return;
  const char* colon = std::strrchr(pszFrontAddress, ':');
  if (colon == nullptr) return;
  const size_t colonAt = static_cast<size_t>(colon - pszFrontAddress);
  // The colon of the scheme alone ("tcp://host") leaves no port.
  if (colonAt < kSchemeLength) return;
  std::string host(pszFrontAddress + kSchemeLength, colonAt - kSchemeLength);
  if (host.size() > kMaxHostLength) host.resize(kMaxHostLength);
  m_fronts.push_back(Front{std::move(host), std::atoi(colon + 1)});
}

void KVLogClient::RegisterSpi(CKelvoLogClientSpi* pSpi) { m_spi.store(pSpi); }

int KVLogClient::SendRequest(uint32_t messageId, const void* record, uint32_t length, int nRequestID) {
  const KelvoPduHeader header = RequestHeader(messageId, record != nullptr ? length : 0, nRequestID, false);
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&header, sizeof header);
  if (record != nullptr) packet->memcat(record, static_cast<int>(length));
  const int result = m_handler.SendData(packet);
  delete packet;  // null when the connection took it
  return result;
}

int KVLogClient::ReqUserLogin(const LogReqUserLoginField* pReqUserLogin, int nRequestID) {
  return SendRequest(KelvoLogPdu::MsgUserLogin, pReqUserLogin, sizeof(LogReqUserLoginField), nRequestID);
}

int KVLogClient::ReqUserLogout(const LogUserLogoutField* pUserLogout, int nRequestID) {
  return SendRequest(KelvoLogPdu::MsgUserLogout, pUserLogout, sizeof(LogUserLogoutField), nRequestID);
}

void KVLogClient::ReqUploadLog(const LogUploadField* pField, int nRequestID, bool bIsLast, const char* pPayload) {
  if (pField == nullptr) return;
  const int32_t payloadLength = pField->PayloadLength > 0 ? pField->PayloadLength : 0;
  if (payloadLength > 0 && pPayload == nullptr) return;
  // The whole packet is one string, whose length is an int.
  constexpr int32_t kMaxPayload = INT_MAX - static_cast<int32_t>(KelvoPdu::HeaderSize + sizeof(LogUploadField));
  if (payloadLength > kMaxPayload) return;
  const uint32_t bodyLength = static_cast<uint32_t>(sizeof(LogUploadField)) + static_cast<uint32_t>(payloadLength);
  const KelvoPduHeader header = RequestHeader(KelvoLogPdu::MsgUploadLog, bodyLength, nRequestID, bIsLast);
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&header, sizeof header);
  packet->memcat(pField, sizeof(LogUploadField));
  if (payloadLength > 0) packet->memcat(pPayload, payloadLength);
  m_handler.SendData(packet);
  delete packet;  // null when the connection took it
}

void KVLogClient::HandleMessage(const char* pBody) {
  CKelvoLogClientSpi* spi = Spi();
  if (spi == nullptr || pBody == nullptr) return;
  const KelvoPduHeader& header = m_handler.Header();
  const int requestId = static_cast<int>(header.requestId);
  const bool isLast = header.isLast != 0;
  // The error block is copied out: after the 27-byte logout record it is not
  // aligned for its integer.
  RspInfoField info;
  switch (header.messageId) {
    case KelvoLogPdu::MsgUserLogin: {
      constexpr uint32_t kRecord = sizeof(LogRspUserLoginField);
      const bool withInfo = header.bodyLength == kRecord + kErrorBlockSize;
      if (withInfo) std::memcpy(&info, pBody + kRecord, sizeof info);
      spi->OnRspUserLogin(reinterpret_cast<const LogRspUserLoginField*>(pBody), withInfo ? &info : nullptr, requestId,
                          isLast);
      break;
    }
    case KelvoLogPdu::MsgUserLogout: {
      constexpr uint32_t kRecord = sizeof(LogUserLogoutField);
      const bool withInfo = header.bodyLength == kRecord + kErrorBlockSize;
      if (withInfo) std::memcpy(&info, pBody + kRecord, sizeof info);
      spi->OnRspUserLogout(reinterpret_cast<const LogUserLogoutField*>(pBody), withInfo ? &info : nullptr, requestId,
                           isLast);
      break;
    }
    default:
      break;  // the header version is not checked; other messages are not for this client
  }
}
