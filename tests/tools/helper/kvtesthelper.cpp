// Started as a client program by the tools under test (or by a test itself).
//   KVHELPER_RECORD=FILE  writes one line "<working folder>|<arg1>|<arg2>..."
//                          to FILE (a FIFO a test reads, or a file)
//   KVHELPER_IGNORE_TERM  ignores SIGTERM
//   KVHELPER_USER=UID     (as root) becomes that user, real and effective
//   KVHELPER_STAY         writes "r" to standard output once set up, then
//                          waits until a signal ends it
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (std::getenv("KVHELPER_IGNORE_TERM")) signal(SIGTERM, SIG_IGN);
  if (const char* user = std::getenv("KVHELPER_USER")) {
    const uid_t uid = static_cast<uid_t>(std::strtoul(user, nullptr, 10));
    if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) return 3;
  }
  if (const char* record = std::getenv("KVHELPER_RECORD")) {
    char folder[4096] = {};
    std::string line = getcwd(folder, sizeof folder) ? folder : "?";
    for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
    line += "\n";
    const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 2;
    close(fd);
  }
  if (std::getenv("KVHELPER_STAY")) {
    if (write(1, "r", 1) != 1) return 4;
    for (;;) pause();
  }
  return 0;
}
