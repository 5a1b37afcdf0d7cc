#include "ProcessControl.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "OsFiles.h"

namespace {

bool IsProcessId(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

constexpr std::string_view kDeleted = " (deleted)";

// Where a link of /proc/<pid> points (the kernel gives it with links
// resolved); empty when it cannot be read (another user's process, a kernel
// thread, gone).
std::string ProcessLink(const std::string& base, const char* entry) {
  char target[PATH_MAX];
  const ssize_t length = readlink((base + "/" + entry).c_str(), target, sizeof(target));
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof(target))) return {};
  return std::string(target, static_cast<size_t>(length));
}

// The executable of a process, without the mark of a replaced file.
std::string ExecutableOf(const std::string& base) {
  std::string exe = ProcessLink(base, "exe");
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return exe;
}

std::string ResolvedPath(const std::string& path) {
  std::string resolved;
  if (char* real = realpath(path.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  }
  return resolved;
}

// The real user of a process: the first number of the "Uid:" line.
bool RealUserOf(const std::string& base, uid_t& user) {
  FILE* status = std::fopen((base + "/status").c_str(), "r");
  if (!status) return false;
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, status)) {
    unsigned long real = 0;
    if (std::sscanf(line, "Uid: %lu", &real) == 1) {
      user = static_cast<uid_t>(real);
      found = true;
      break;
    }
  }
  std::fclose(status);
  return found;
}

int OpenProcess(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Gone or ended (a zombie): /proc/<pid>/stat's state after the name.
bool HasEnded(pid_t pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return true;
  char text[512] = {};
  const size_t length = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  const char* close = std::strrchr(text, ')');
  if (length == 0 || !close || close[1] == 0) return true;
  return close[2] == 'Z' || close[2] == 'X';
}

// Waits until the process has ended or ms have passed: on its pidfd when
// there is one, else by looking at its state now and then.
bool WaitForEnd(pid_t pid, int pidfd, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!HasEnded(pid)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (pidfd >= 0) {
      pollfd ready{pidfd, POLLIN, 0};
      const int result = poll(&ready, 1, static_cast<int>(left.count()));
      if (result > 0) return true;
      if (result == 0) return HasEnded(pid);
      if (errno != EINTR) return HasEnded(pid);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long>(10, left.count())));
    }
  }
  return true;
}

// Sends through the pidfd when there is one, so that a reused id is never hit.
int SendSignal(pid_t pid, int pidfd, int signal) {
  const long result = pidfd >= 0 ? syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) : kill(pid, signal);
  if (result == 0 || errno == ESRCH) return 0;
  return errno;
}

}  // namespace

std::vector<pid_t> ProcessControl::FindInFolder(const std::string& folder, const std::string& name) {
  std::vector<pid_t> found;
  if (folder.empty() || name.empty()) return found;
  // Installations may share one program file (a link, a common bin folder):
  // the terminal's working folder, its installation folder, tells them apart.
  const std::string installation = ResolvedPath(OsLayer::ToSystemPath(folder.c_str()).c_str());
  if (installation.empty()) return found;
  const std::string wanted = OsLayer::ToSystemPath((folder + "/" + name).c_str()).c_str();
  const std::string resolved = ResolvedPath(wanted);
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  const pid_t self = getpid();
  const uid_t user = getuid();
  while (dirent* entry = readdir(proc)) {
    if (!IsProcessId(entry->d_name)) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    if (pid == self) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    uid_t owner = 0;
    if (!RealUserOf(base, owner) || owner != user) continue;
    const std::string exe = ExecutableOf(base);
    if (exe.empty()) continue;
    if (exe != wanted && (resolved.empty() || exe != resolved)) continue;
    // A folder removed while the process works in it reads "<path> (deleted)" and matches nothing.
    if (ProcessLink(base, "cwd") == installation) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

int ProcessControl::Stop(const std::vector<pid_t>& processes) {
  struct Target {
    pid_t pid;
    int pidfd;
    int error;
  };
  std::vector<Target> targets;
  for (pid_t pid : processes) {
    if (pid <= 0) continue;
    const int pidfd = OpenProcess(pid);
    if (pidfd < 0 && errno == ESRCH) continue;
    targets.push_back({pid, pidfd, SendSignal(pid, pidfd, SIGTERM)});
  }
  // Every process had its request before the first wait, so they end side by side.
  int error = 0;
  for (Target& target : targets) {
    const bool ended = (target.error == 0 && WaitForEnd(target.pid, target.pidfd, m_termWaitMs)) ||
                       (SendSignal(target.pid, target.pidfd, SIGKILL) == 0 &&
                        WaitForEnd(target.pid, target.pidfd, m_killWaitMs));
    if (!ended && error == 0) error = target.error != 0 ? target.error : ETIMEDOUT;
    if (target.pidfd >= 0) close(target.pidfd);
  }
  return error;
}

pid_t ProcessControl::FindByExecutable(const char* executablePath) {
  if (!executablePath || !*executablePath) return 0;
  const std::string_view wanted(executablePath);
  constexpr std::string_view deleted = " (deleted)";
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  const pid_t self = getpid();
  const uid_t user = geteuid();
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    if (!IsProcessId(entry->d_name)) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    if (pid == self) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    struct stat info;
    if (stat(base.c_str(), &info) != 0 || info.st_uid != user) continue;
    char target[4096];
    const ssize_t length = readlink((base + "/exe").c_str(), target, sizeof(target));
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(target))) continue;
    std::string_view exe(target, static_cast<size_t>(length));
    if (exe != wanted && exe.ends_with(deleted)) exe.remove_suffix(deleted.size());
    if (exe == wanted) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}
