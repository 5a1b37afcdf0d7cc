/*
 * Starts programs with posix_spawn and turns their wait status into a single exit number. Both
 * public functions go through Spawn; one leaves the waiting to a detached thread, the other waits
 * itself. Only the detached start gives the child a session of its own.
 */
#include "ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "OsFiles.h"

namespace ChildProcess {

namespace {

// The pid of the started program, or -1.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args, const std::string& cwd, bool ownSession) {
  // These objects own the text that argv and the folder action point to, so they must live until
  // posix_spawn returns.
  OsLayer::SystemPath program = OsLayer::ToSystemPath(path.c_str());
  OsLayer::SystemPath folder = OsLayer::ToSystemPath(cwd.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownSession) flags |= POSIX_SPAWN_SETSID;
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // A child inherits blocked and ignored signals across exec, so both are reset; otherwise it
  // could start deaf to signals this process blocks or ignores.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = -1;
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  return error == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handler may interrupt the wait; only other errors end it.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) gives 137, as in a shell.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool StartDetached(const std::string& path, const std::vector<std::string>& args, const std::string& cwd) {
  pid_t pid = Spawn(path, args, cwd, true);
  if (pid < 0) return false;
  // Reaped in the background so it leaves no zombie while we live on.
  std::thread([pid] { WaitFor(pid); }).detach();
  return true;
}

int RunAndWait(const std::string& path, const std::vector<std::string>& args, const std::string& cwd) {
  pid_t pid = Spawn(path, args, cwd, false);
  return pid < 0 ? -1 : WaitFor(pid);
}

}  // namespace ChildProcess
