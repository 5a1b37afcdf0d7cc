#pragma once
// A scripted quote front on loopback for tests, benchmarks and the demo. It
// serves both market-data families (each client in the family of the frames
// it sends): it answers logins as scripted, answers every subscribed
// instrument and remembers each subscription's ids, sends the quotes a test
// hands it and generated streams to the clients that subscribed them, and can
// misbehave: raw bytes (a short or an oversized frame), closing every client.
//
// Plain sockets and its own threads; nothing of the interfaces' library.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MdWire.h"

namespace quotepeer {

// One frame a client sent.
struct Request {
  int client = 0;  // counts accepted connections from 1
  uint8_t family = 0;
  uint16_t type = 0;
  int32_t requestId = 0;
  std::string body;
};

// The bytes of one frame.
std::string EncodeFrame(uint16_t type, uint8_t family, uint8_t flags, int32_t requestId, const std::string& body);
template <class T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
// The maker's quote with the same fields (and zero padding) as a CTP one.
KvMdDepthMarketDataField ToKvQuote(const MdDepthMarketDataField& quote);

class ScriptedQuoteFront {
 public:
  enum class LoginReply {
    Accept,          // login record, error 0, is-last
    Refuse,          // error record with the scripted error, no login record, is-last
    WithoutIsLast,   // as Accept, but is-last clear
    WithoutRecord,   // error 0, no login record, is-last
  };

  ScriptedQuoteFront();
  ~ScriptedQuoteFront();
  ScriptedQuoteFront(const ScriptedQuoteFront&) = delete;
  ScriptedQuoteFront& operator=(const ScriptedQuoteFront&) = delete;

  // Listens on host:port (0: a free port). False when it cannot.
  bool Start(uint16_t port = 0, const char* host = "127.0.0.1");
  void Stop();
  uint16_t Port() const { return m_port; }
  // "tcp://127.0.0.1:<port>"
  std::string Address() const;

  void SetLoginReply(LoginReply reply, int32_t errorId = 3, const char* errorMsg = "login refused");

  // To every client that subscribed the quote's instrument, in its family.
  // The number of clients it went to.
  int SendQuote(const MdDepthMarketDataField& quote);
  // To the subscribed clients of the maker's family only, as given.
  int SendKvQuote(const KvMdDepthMarketDataField& quote);
  // Quotes for the instruments, each perSecond times a second (0 or less: as
  // fast as the sockets take them), round robin, until total quotes were
  // made (0: no limit) or StopStream. A stream quote carries its instrument's
  // sequence number (from 1) in Volume and the steady-clock time it was sent,
  // in seconds, in CurrDelta. Quotes of unsubscribed instruments are counted
  // as made but go nowhere.
  // A maker fills each stream quote of instrument k (its index in the ids)
  // with its sequence number (from 1) instead; id, trading day and time are
  // set before. It runs on the stream's thread.
  using QuoteMaker = std::function<void(size_t k, int32_t sequence, MdDepthMarketDataField& quote)>;
  // elapsedSeconds: the stream counts as started that long ago, so its first
  // quotes catch up at once.
  void StartStream(std::vector<std::string> instrumentIds, double perSecond, uint64_t total = 0,
                   QuoteMaker maker = {}, double elapsedSeconds = 0);
  void StopStream();
  uint64_t StreamMade() const { return m_streamMade.load(); }
  // Stream quotes that went to a client, counted once per client.
  uint64_t StreamDelivered() const { return m_streamDelivered.load(); }
  bool WaitStreamDone(int timeoutMs);

  // To every client.
  bool SendRaw(const std::string& bytes);
  // Closes every client connection (the listener stays).
  void CloseClients();

  std::vector<Request> Received();
  size_t Count(uint16_t type);
  // Waits until at least n frames of the type arrived; the nth (from 1) into out.
  bool WaitFor(uint16_t type, size_t n, int timeoutMs, Request* out = nullptr);
  // Waits until what clients sent satisfies done.
  bool WaitUntil(const std::function<bool(const std::vector<Request>&)>& done, int timeoutMs);
  // The ids of each subscription request, in order.
  std::vector<std::vector<std::string>> Subscriptions();
  // Whether some connected client has subscribed the instrument.
  bool IsSubscribed(const std::string& instrumentId);
  bool WaitSubscribed(const std::string& instrumentId, int timeoutMs);
  int Connections();
  int AcceptedTotal();
  bool WaitForConnections(int n, int timeoutMs);
  bool WaitForAccepted(int total, int timeoutMs);
  void ClearReceived();

 private:
  struct Client {
    int fd = -1;
    int number = 0;
    uint8_t family = MdWire::FamilyCtp;
    std::string input;
    std::set<std::string> subscribed;
  };
  void Run();
  void RunStream(std::vector<std::string> ids, double perSecond, uint64_t total, QuoteMaker maker,
                 double elapsedSeconds);
  // Reads what arrived; false when the client is gone.
  bool Receive(Client& client);
  void Handle(Client& client, const Request& request);
  void AnswerLogin(Client& client, const Request& request);
  void AnswerSubscription(Client& client, const Request& request);
  // Under m_lock.
  bool SendTo(Client& client, const std::string& bytes);
  int SendQuoteLocked(const MdDepthMarketDataField& quote);
  void Wake();

  std::mutex m_lock;  // everything below; sends go out under it, whole frames
  std::condition_variable m_changed;
  std::thread m_thread;
  std::thread m_stream;
  std::atomic<bool> m_streamStop{false};
  std::atomic<bool> m_streamDone{false};
  std::atomic<uint64_t> m_streamMade{0};
  std::atomic<uint64_t> m_streamDelivered{0};
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  uint16_t m_port = 0;
  bool m_running = false;
  std::vector<Client> m_clients;
  bool m_closeAll = false;
  int m_accepted = 0;
  std::vector<Request> m_received;
  std::vector<std::vector<std::string>> m_subscriptions;
  LoginReply m_loginReply = LoginReply::Accept;
  int32_t m_errorId = 3;
  std::string m_errorMsg = "login refused";
};

}  // namespace quotepeer
