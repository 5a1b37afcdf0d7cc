#pragma once
// A scripted log server on loopback: accepts connections, answers logins and
// logouts as scripted, answers nothing to uploads but assembles their pieces
// into files (those of logged-in connections), and records every message it
// receives. Tests script it and wait on what it received; the logserver
// program runs one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KelvoPduHeader.h"
#include "Kelvo_TcpServerHandler.h"
#include "LogUploadStore.h"

class LogServerSession;

// One message as it arrived.
struct LogServerMessage {
  int connection;  // 1 for the server's first connection
  KelvoPduHeader header;
  std::string body;
};

// How the server answers a login.
struct LogLoginScript {
  int32_t errorId = 0;    // 0: the login is accepted
  std::string errorMsg;   // GBK
  bool errorBlock = true;  // false: the answer is the 148-byte record alone
  std::string answer;     // the first bytes of the answer record; the rest is zero
  // When either is set, a request whose user id (text at 20) and password
  // (text at 36) are not this pair is refused with refusedErrorId; otherwise
  // the texts are not looked at.
  std::string expectedUser{};
  std::string expectedPassword{};
  int32_t refusedErrorId = 3;
  std::string refusedErrorMsg = "用户名或密码错误";
  bool isLast = true;  // false: the answer is not marked last
};

class LogServerPeer final : public Kelvo_TcpServerHandler {
 public:
  // Wire constants of the log-upload protocol, as the server reads them.
  static constexpr uint32_t kMsgUserLogin = 0x00060001;
  static constexpr uint32_t kMsgUserLogout = 0x00060002;
  static constexpr uint32_t kMsgUploadLog = 0x40060001;
  static constexpr uint32_t kLoginAnswerSize = 148;
  static constexpr uint32_t kLoginRequestSize = 188;
  static constexpr uint32_t kLoginUserAt = 20;
  static constexpr uint32_t kLoginUserSize = 16;
  static constexpr uint32_t kLoginPasswordAt = 36;
  static constexpr uint32_t kLoginPasswordSize = 41;
  static constexpr uint32_t kLogoutRecordSize = 27;
  static constexpr uint32_t kUploadRecordSize = 112;
  static constexpr uint32_t kFileNameSize = 100;
  static constexpr uint32_t kPayloadLengthAt = 100;
  static constexpr uint32_t kPieceIndexAt = 104;
  static constexpr int kWaitMs = 10000;

  LogServerPeer();
  ~LogServerPeer() override;
  LogServerPeer(const LogServerPeer&) = delete;
  LogServerPeer& operator=(const LogServerPeer&) = delete;

  // Listens on host (127.0.0.1 by default); port 0 takes a free port. False on failure.
  bool Start(int port = 0, const char* host = "127.0.0.1");
  int Port();

  void SetLoginScript(const LogLoginScript& script);
  // An existing folder; completed files are written into it.
  void SetStoreFolder(const std::string& folder);
  // One line per event, for a program to print; never a credential.
  void SetEventSink(std::function<void(const std::string&)> sink);

  // To the newest open connection; false without one or when refused.
  bool SendRaw(const std::string& bytes);
  bool SendMessage(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body,
                   bool isLast = false);
  // A heartbeat (a header alone) to every open connection; how many took it.
  int SendHeartbeat(uint32_t sequence);
  // Ends the newest open connection, as a server that goes away.
  void DropConnection();

  // The number of connections accepted so far, once there are n (or after ms).
  int WaitForConnections(int n, int ms = kWaitMs);
  int OpenConnections();
  // True once exactly n connections are open (false after ms).
  bool WaitForOpenConnections(int n, int ms = kWaitMs);
  // Every message so far, once there are n (or after ms).
  std::vector<LogServerMessage> WaitForMessages(size_t n, int ms = kWaitMs);
  // The messages with that id, once there are n (or after ms).
  std::vector<LogServerMessage> WaitForMessagesWithId(uint32_t messageId, size_t n, int ms = kWaitMs);
  std::vector<LogServerMessage> Messages();
  // The bytes of a completed file, once it is complete (or false after ms).
  bool WaitForFile(const std::string& name, std::string& bytes, int ms = kWaitMs);
  // Upload messages refused: before a login, or with a body that does not
  // match its payload length.
  int RefusedUploads();

  // For the sessions, on the server engine's thread.
  Kelvo_TcpClientHandler* OnAccept(Kelvo_SocketAddr* peer) override;
  void OnSessionOpened(LogServerSession& session);
  void OnSessionClosed(LogServerSession& session);
  void OnMessage(LogServerSession& session, const KelvoPduHeader& header, const std::string& body);

 private:
  struct Connection {
    std::unique_ptr<LogServerSession> session;
    bool served = false;  // the engine has bound the session to its connection
    bool open = false;
    bool loggedIn = false;
  };

  Connection* ConnectionOf(LogServerSession& session);
  LogServerSession* NewestOpen();
  void AnswerLogin(LogServerSession& session, const KelvoPduHeader& header, const std::string& body,
                   Connection& connection);
  bool CredentialsMatch(const std::string& body) const;
  void AnswerLogout(LogServerSession& session, const KelvoPduHeader& header, const std::string& body,
                    Connection& connection);
  void TakeUpload(const KelvoPduHeader& header, const std::string& body, Connection& connection);
  void Event(const std::string& line);
  static std::string Packet(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body,
                            bool isLast);
  static bool Send(LogServerSession* session, const std::string& bytes);

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Connection> m_connections;
  std::vector<LogServerMessage> m_messages;
  LogLoginScript m_login;
  LogUploadStore m_store;
  int m_refusedUploads = 0;
  std::function<void(const std::string&)> m_sink;
};
