#pragma once
// Records and message ids of the log-upload protocol. Every message is a
// KelvoPduHeader (version KelvoPdu::VersionLogUpload) and a body; the error
// block of an answer is the risk-monitor protocol's RspInfoField. Texts are
// NUL-terminated GBK in zero-filled fields. Apart from the upload record the
// library passes these records through unread: their layout is the log
// server's.
#include <cstddef>
#include <cstdint>

#include "KVMonitorSessionRecords.h"
#include "KelvoPduHeader.h"

namespace KelvoLogPdu {
inline constexpr uint32_t MsgUserLogin = 0x00060001;   // request and answer
inline constexpr uint32_t MsgUserLogout = 0x00060002;  // request and answer
inline constexpr uint32_t MsgUploadLog = 0x40060001;   // one piece of a file
}  // namespace KelvoLogPdu

// The login request, filled by the caller: the user id (at most 15
// characters), the password (at most 40) and a third text (at most 40).
struct LogReqUserLoginField {
  char m_pad0[20];
  char UserID[16];
  char Password[41];
  char m_pad77[54];
  char Text131[41];
  char m_pad172[16];
};
static_assert(sizeof(LogReqUserLoginField) == 188);
static_assert(offsetof(LogReqUserLoginField, UserID) == 20);
static_assert(offsetof(LogReqUserLoginField, Password) == 36);
static_assert(offsetof(LogReqUserLoginField, Text131) == 131);

// The login answer; the error block follows it on the wire.
struct LogRspUserLoginField {
  char Bytes[148];
};
static_assert(sizeof(LogRspUserLoginField) == 148);

// The logout request and its answer.
struct LogUserLogoutField {
  char Bytes[27];
};
static_assert(sizeof(LogUserLogoutField) == 27);

// One piece of an uploaded file; the body of an upload message is this record
// followed by PayloadLength payload bytes.
struct LogUploadField {
  char FileName[100];
  int32_t PayloadLength;   // bytes of this piece
  int32_t PieceIndex;      // from 0
  uint32_t PayloadAddress;  // the caller's address of the payload (low 32 bits), sent as it is
};
static_assert(sizeof(LogUploadField) == 112);
static_assert(offsetof(LogUploadField, FileName) == 0);
static_assert(offsetof(LogUploadField, PayloadLength) == 100);
static_assert(offsetof(LogUploadField, PieceIndex) == 104);
static_assert(offsetof(LogUploadField, PayloadAddress) == 108);
