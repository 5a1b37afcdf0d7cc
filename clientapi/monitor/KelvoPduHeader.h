#pragma once
// The 24-byte header in front of every message body of the risk-monitor and
// log-upload protocols. Integers are little-endian, as on the host.
#include <cstddef>
#include <cstdint>

struct KelvoPduHeader {
  uint32_t version;     // protocol version of the sender (KelvoPdu::Version...)
  uint32_t messageId;   // what the body is
  uint32_t bodyLength;  // number of body bytes after the header
  uint32_t requestId;   // caller's request id, echoed in answers; heartbeat sequence number
  uint32_t tick;        // sender's millisecond counter when the message was built
  uint8_t isLast;       // server: last answer of a query; client sends 0 (1 on the instrument query)
  uint8_t m_pad21[3];   // zero
};
static_assert(sizeof(KelvoPduHeader) == 24);
static_assert(offsetof(KelvoPduHeader, version) == 0);
static_assert(offsetof(KelvoPduHeader, messageId) == 4);
static_assert(offsetof(KelvoPduHeader, bodyLength) == 8);
static_assert(offsetof(KelvoPduHeader, requestId) == 12);
static_assert(offsetof(KelvoPduHeader, tick) == 16);
static_assert(offsetof(KelvoPduHeader, isLast) == 20);
static_assert(offsetof(KelvoPduHeader, m_pad21) == 21);

namespace KelvoPdu {
inline constexpr uint32_t HeaderSize = 24;
inline constexpr uint32_t BodyLengthOffset = 8;

inline constexpr uint32_t VersionMonitor = 0xFEBB;       // every risk-monitor request and heartbeat
inline constexpr uint32_t VersionMonitorLogin = 0xFEAA;  // the risk-monitor login request
inline constexpr uint32_t VersionLogUpload = 0xFE44;     // the whole log-upload protocol
inline constexpr int32_t VersionMinimum = 0xFE88;        // lower versions (as signed) are rejected

inline constexpr uint32_t AnswerBit = 0x20000000;  // set in the id of an answer to a request
inline constexpr uint32_t MsgHeartbeat = 0x00018001;
inline constexpr uint32_t MsgHeartbeatReply = 0x20018001;
}  // namespace KelvoPdu

static_assert(KelvoPdu::HeaderSize == sizeof(KelvoPduHeader));
static_assert(KelvoPdu::BodyLengthOffset == offsetof(KelvoPduHeader, bodyLength));
static_assert(KelvoPdu::MsgHeartbeatReply == (KelvoPdu::MsgHeartbeat | KelvoPdu::AnswerBit));
