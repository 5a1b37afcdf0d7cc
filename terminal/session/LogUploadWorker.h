#pragma once
// The owner of a log-upload client: told, on the client library's socket
// thread, each time the client has logged in, so that it sends the archives
// it kept meanwhile.
class LogUploadWorker {
 public:
  virtual ~LogUploadWorker() = default;
  virtual void NotifyLoggedIn() = 0;
};
