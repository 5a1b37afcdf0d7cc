#pragma once
// One message for the data manager's thread: its type and what the type
// carries. Producers build it on any thread and hand it to the queue; the
// data manager's thread runs its handler and deletes it.
//
// The payload is owned by the message: a handler that keeps it takes it out
// (Payload.Take<T>()), so whatever is still queued when the data manager goes
// is freed with the message. A cookie is the asker's value, handed back
// unread and never freed.
#include <cstdint>
#include <cstring>

#include "AdmMsgType.h"
#include "Kelvo_QueueObject.h"
#include "Kelvo_String.h"
#include "WndHandle.h"
#include "WndPayload.h"

class AdmMsg : public Kelvo_QueueObject {
 public:
  explicit AdmMsg(AdmMsgType type) : Type(type) {}
  AdmMsg(const AdmMsg&) = delete;
  AdmMsg& operator=(const AdmMsg&) = delete;

  const AdmMsgType Type;
  WndPayload Payload;
  char Flag = 0;
  int32_t Id = 0;  // request id of a plan answer, or the shown account's kind
  int32_t Int1 = 0;
  int32_t Int2 = 0;
  int32_t Int3 = 0;  // with Int4 one double: its low 32 bits here, the high ones in Int4
  int32_t Int4 = 0;
  Kelvo_String Text;
  WndHandle ReplyWnd = 0;  // the window the answer goes to, or the one being registered
  int32_t Time = 0;        // the server time of a type-60 message
  void* Cookie = nullptr;  // borrowed: the asker's, never freed here

  void SetDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Int3 = static_cast<int32_t>(static_cast<uint32_t>(bits));
    Int4 = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
  }
  double GetDouble() const {
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(Int4)) << 32) | static_cast<uint32_t>(Int3);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
};
