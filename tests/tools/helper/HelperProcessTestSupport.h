#pragma once
// The test helper program (kvtesthelper) copied to a name of a test's folder
// and started there as a test's own child, and the FIFO through which a
// helper that a program under test starts reports how it was started.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline void CopyHelperTo(const std::string& path) {
  std::filesystem::copy_file(KVTEST_HELPER_PATH, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
}

// One copy of the helper at path and a link to it at each of links (their
// folders made first): installations that share one program file.
inline void ShareHelperThrough(const std::string& path, const std::vector<std::string>& links) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CopyHelperTo(path);
  for (const std::string& link : links) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::filesystem::create_symlink(path, link);
  }
}

// A running copy of the helper that waits until a signal ends it; the child
// is reaped (and killed first when it still runs) when the object goes.
class HelperProcess {
 public:
  struct Options {
    bool ignoreTerm = false;
    int user = -1;  // another user (root only)
    std::string cwd;
  };

  HelperProcess(const std::string& path, Options options) {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(ready[1], 1);
      close(ready[0]);
      setenv("KVHELPER_STAY", "1", 1);
      unsetenv("KVHELPER_RECORD");
      if (options.ignoreTerm) setenv("KVHELPER_IGNORE_TERM", "1", 1);
      if (options.user >= 0) setenv("KVHELPER_USER", std::to_string(options.user).c_str(), 1);
      if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char byte = 0;
    if (m_pid < 0 || read(ready[0], &byte, 1) != 1) Reap(true);
    close(ready[0]);
  }
  explicit HelperProcess(const std::string& path) : HelperProcess(path, Options{}) {}
  // Working in folder, as a terminal works in its installation folder.
  static Options InFolder(const std::string& folder) {
    Options options;
    options.cwd = folder;
    return options;
  }
  ~HelperProcess() { Reap(true); }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  // Still running (not ended, not a zombie).
  bool Running() const {
    if (m_pid <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // The signal that ended it, after it ended (it is reaped then); 0 otherwise.
  int EndSignal() {
    if (m_pid <= 0 || Running()) return 0;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  void Reap(bool kill) {
    if (m_pid <= 0) return;
    if (kill) ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
  pid_t m_pid = -1;
};

// A FIFO that a started helper writes its record line into; Read waits for
// the writer (a helper that is never started leaves the test to its time-out).
class HelperRecord {
 public:
  explicit HelperRecord(std::string path) : m_path(std::move(path)) { mkfifo(m_path.c_str(), 0600); }
  ~HelperRecord() { unlink(m_path.c_str()); }
  const std::string& Path() const { return m_path; }
  // "<working folder>|<arg1>...", without the line end.
  std::string Read() {
    const int fd = open(m_path.c_str(), O_RDONLY);
    std::string text;
    char buffer[512];
    ssize_t got;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    if (fd >= 0) close(fd);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  std::string m_path;
};
