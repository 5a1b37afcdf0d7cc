#pragma once
// Processes found through /proc, and stopped by signal.
#include <sys/types.h>

#include <string>
#include <vector>

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;

  // The id of a process of the same user whose executable is exactly
  // executablePath (in the disk's form, absolute), this process left out; a
  // program replaced or deleted while it runs still counts (its link reads
  // "<path> (deleted)"). 0 when there is none.
  static pid_t FindByExecutable(const char* executablePath);

  // Every process of the installation in folder (GBK) running its program
  // name: its executable, a trailing " (deleted)" removed, is folder/name or
  // that path with its links resolved; its working folder is folder, links
  // resolved (a terminal works in its installation folder); its real user is
  // ours; this process is left out. A program of the same name in another
  // folder, a longer name, or the same program file run by another
  // installation (through a link) is not one of them.
  virtual std::vector<pid_t> FindInFolder(const std::string& folder, const std::string& name);

  // Asks each process to end (SIGTERM), waits for it up to the term wait,
  // then kills it (SIGKILL) and waits up to the kill wait. A process that has
  // ended but is not yet reaped counts as gone. 0 when every one has gone,
  // else the error code of the first that did not (EPERM, ETIMEDOUT ...).
  virtual int Stop(const std::vector<pid_t>& processes);

  void SetWaits(int termMs, int killMs) {
    m_termWaitMs = termMs;
    m_killWaitMs = killMs;
  }

 private:
  int m_termWaitMs = 5000;
  int m_killWaitMs = 2000;
};

// Answers from a script and keeps what was asked: the process control of the
// tools' tests.
class RecordingProcessControl : public ProcessControl {
 public:
  struct Search {
    std::string folder;
    std::string name;
  };

  std::vector<pid_t> FindInFolder(const std::string& folder, const std::string& name) override {
    m_searches.push_back({folder, name});
    if (m_runningChecks > 0) {
      --m_runningChecks;
      return {1};
    }
    return m_found;
  }
  int Stop(const std::vector<pid_t>& processes) override {
    m_stopped.push_back(processes);
    if (m_stopError == 0) m_found.clear();
    return m_stopError;
  }

  // What the searches find until a stop succeeds.
  void SetFound(std::vector<pid_t> found) { m_found = std::move(found); }
  // The next count searches find one process before the script applies.
  void SetRunningChecks(int count) { m_runningChecks = count; }
  void SetStopError(int error) { m_stopError = error; }
  const std::vector<Search>& Searches() const { return m_searches; }
  const std::vector<std::vector<pid_t>>& Stopped() const { return m_stopped; }

 private:
  std::vector<pid_t> m_found;
  int m_runningChecks = 0;
  int m_stopError = 0;
  std::vector<Search> m_searches;
  std::vector<std::vector<pid_t>> m_stopped;
};
