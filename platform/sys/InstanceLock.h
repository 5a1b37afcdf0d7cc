#pragma once
// One running terminal per installation folder: an exclusive flock on a lock
// file in the folder, held for the life of the process. The kernel drops the
// lock at any exit, so a crash or a SIGKILL leaves nothing stale. The
// descriptor is close-on-exec, so a program the terminal starts (the updater)
// does not inherit the lock.
class InstanceLock {
 public:
  static constexpr const char* LockFileName = "KelvoServerRiskControl.lock";

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock of the folder (GBK); false when another process holds it
  // or the lock file cannot be opened.
  bool Acquire(const char* folder);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};
