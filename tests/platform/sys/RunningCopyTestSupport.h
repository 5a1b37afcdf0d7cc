#pragma once
// A copy (not a link) of a harmless program running under a name of a test's
// folder, for the process search and the updater check.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A copy of cat running under a name of the test's folder; it runs until its
// input closes, and echoing a byte shows that it has started.
class RunningCopy {
 public:
  explicit RunningCopy(const std::string& path) {
    std::filesystem::copy_file("/bin/cat", path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_input = in[1];
    char byte = 'x';
    if (write(m_input, &byte, 1) != 1 || read(out[0], &byte, 1) != 1) m_pid = -1;
    close(out[0]);
  }
  ~RunningCopy() { Stop(); }
  void Stop() {
    if (m_input >= 0) close(m_input);
    m_input = -1;
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
};
