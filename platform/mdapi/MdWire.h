#pragma once
// The wire between the market-data interfaces and a quote front: a 12-byte
// header, then the body. Little-endian. Every frame names the family of its
// records; a client sends in its own family and the front answers in it.
//
// Bodies:
//   Login      the family's login request
//   Subscribe  one 31-byte instrument id per instrument
//   RspLogin   the family's login answer, then its 88-byte error record
//   RspSub, RspUnSub  the 31-byte instrument record, then the error record
//   RspError   the error record
//   Depth      the family's depth market data
// In answers, records the flags mark absent are sent as zero bytes.
#include <cstdint>

#include "MdApiRecords.h"

struct MdFrameHeader {
  uint32_t bodyLength;
  uint16_t type;
  uint8_t family;
  uint8_t flags;
  int32_t requestId;
};
static_assert(sizeof(MdFrameHeader) == 12);

namespace MdWire {

enum Family : uint8_t { FamilyCtp = 0, FamilyKv = 1 };

enum Type : uint16_t {
  Login = 1,
  Subscribe = 2,
  RspLogin = 101,
  RspSub = 102,
  RspUnSub = 103,
  RspError = 104,
  Depth = 105,
};

enum Flags : uint8_t {
  IsLast = 0x01,
  HasRecord = 0x02,  // the answer's first record is present
  HasError = 0x04,   // the error record is present
};

// A larger body is a broken stream.
constexpr uint32_t MaxBody = 64 * 1024;
constexpr uint32_t InstrumentIdSize = 31;
constexpr uint32_t ErrorSize = 88;

inline uint32_t LoginRequestSize(uint8_t family) {
  return family == FamilyKv ? sizeof(KvMdReqUserLoginField) : sizeof(MdReqUserLoginField);
}
inline uint32_t LoginAnswerSize(uint8_t family) {
  return family == FamilyKv ? sizeof(KvMdRspUserLoginField) : sizeof(MdRspUserLoginField);
}
inline uint32_t DepthSize(uint8_t family) {
  return family == FamilyKv ? sizeof(KvMdDepthMarketDataField) : sizeof(MdDepthMarketDataField);
}

// The body size a frame from the front must have; 0 for a type the front never sends.
inline uint32_t AnswerBodySize(uint16_t type, uint8_t family) {
  switch (type) {
    case RspLogin:
      return LoginAnswerSize(family) + ErrorSize;
    case RspSub:
    case RspUnSub:
      return InstrumentIdSize + ErrorSize;
    case RspError:
      return ErrorSize;
    case Depth:
      return DepthSize(family);
    default:
      return 0;
  }
}

}  // namespace MdWire
