#pragma once
// One interface's link to its quote fronts: a thread that connects to the
// registered fronts in turn, reads frames and hands each whole, well-formed
// frame to the receiver, and reconnects after a loss. Sends come from any
// thread, one whole frame at a time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MdWire.h"

class MdConnection {
 public:
  class Receiver {
   public:
    virtual ~Receiver() = default;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected(int reason) = 0;
    // body holds exactly the size the type needs.
    virtual void OnFrame(const MdFrameHeader& header, const char* body) = 0;
    // Last thing the thread does.
    virtual void OnThreadEnd() {}
  };

  // Pause between two connection attempts and after a loss.
  static constexpr int ReconnectDelayMs = 300;

  MdConnection(uint8_t family, Receiver* receiver);
  ~MdConnection();
  MdConnection(const MdConnection&) = delete;
  MdConnection& operator=(const MdConnection&) = delete;

  // "tcp://host:port"; anything else is reported and skipped.
  void AddFront(const char* address);
  void Start();
  // Ends the thread and waits for it, so no callback follows. Called on the
  // thread itself (from a callback), it leaves the thread to end after the callback.
  void Stop();
  bool OnOwnThread() const;

  // Hands each whole frame at the front of input to receiver and removes it;
  // a part frame stays for the next bytes. Returns 0 to read on, the reason to
  // drop the link on a frame the front cannot send, or closed when stop was
  // asked during a callback.
  static int TakeFrames(std::string& input, uint8_t family, Receiver& receiver, const std::atomic<bool>& stop);

  // 0 sent, -1 not connected, -2 send failed.
  int Send(uint16_t type, int32_t requestId, const void* body, uint32_t size);

 private:
  struct Front {
    std::string host;
    uint16_t port = 0;
  };
  void Run();
  int Connect(const Front& front);
  // Reads until the link ends; the reason it ended.
  int ReadLoop(int fd);
  // False when a stop was asked during the wait.
  bool Pause(int ms);
  void CloseSocket();

  const uint8_t m_family;
  Receiver* m_receiver;
  std::vector<Front> m_fronts;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  int m_wake[2] = {-1, -1};  // a byte here ends waits on the socket
  std::mutex m_waitLock;
  std::condition_variable m_waitChanged;
  std::mutex m_sendLock;  // guards m_fd against a close during a send
  int m_fd = -1;
};
