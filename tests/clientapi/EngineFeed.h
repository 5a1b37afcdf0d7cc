#pragma once
// Feeds bytes to a client handler as the socket engine does, without a
// socket: at each readiness the handler is offered what the engine holds plus
// what is readable and names the block it wants; 0 makes the engine hold the
// readable bytes (at most 2,048), a block is filled from the held bytes first
// and then OnDataOk runs; a negative result, a null buffer or a block no
// larger than what is held is a data fault, reported as OnDisConnect(-1).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kelvo_TcpClientHandler.h"

namespace framingtest {

class EngineFeed {
 public:
  static constexpr size_t kHeldMax = 2048;

  explicit EngineFeed(Kelvo_TcpClientHandler& handler) : m_handler(handler) {}

  // Bytes arrive; the handler is served until it waits for more. False once
  // a data fault has ended the connection.
  bool Arrive(const std::string& bytes) {
    if (m_faulted) return false;
    m_readable += bytes;
    while (!m_readable.empty()) {
      long len = static_cast<long>(m_held.size() + m_readable.size());
      m_offers.push_back(len);
      void* buffer = m_handler.AllocBufferForRead(len);
      if (len < 0) len = 0;
      if (len == 0) {
        if (m_held.size() + m_readable.size() > kHeldMax) return Fault();
        m_held += m_readable;
        m_readable.clear();
        break;
      }
      if (buffer == nullptr || (!m_held.empty() && m_held.size() >= static_cast<size_t>(len))) return Fault();
      const size_t fromHeld = m_held.size();
      const size_t fromReadable = std::min(static_cast<size_t>(len) - fromHeld, m_readable.size());
      char* out = static_cast<char*>(buffer);
      std::memcpy(out, m_held.data(), fromHeld);
      std::memcpy(out + fromHeld, m_readable.data(), fromReadable);
      m_held.clear();
      m_readable.erase(0, fromReadable);
      // A block larger than what is there would wait on the socket; the
      // handlers never ask for more than they are offered.
      if (fromHeld + fromReadable < static_cast<size_t>(len)) return Fault();
      if (m_handler.OnDataOk(buffer, len) < 0) return Fault();
    }
    return true;
  }

  size_t Held() const { return m_held.size(); }
  bool Faulted() const { return m_faulted; }
  const std::vector<long>& Offers() const { return m_offers; }

 private:
  bool Fault() {
    m_faulted = true;
    m_handler.OnDisConnect(nullptr, -1);
    return false;
  }

  Kelvo_TcpClientHandler& m_handler;
  std::string m_held;
  std::string m_readable;
  std::vector<long> m_offers;
  bool m_faulted = false;
};

}  // namespace framingtest
