/*
 * Takes a non-blocking flock on a file in the folder; m_fd is set only once the lock is held, so
 * it doubles as the held flag.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "OsFiles.h"

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const char* folder) {
  // Drops any lock already held, so its descriptor is not lost.
  Release();
  std::string path = std::string(folder ? folder : ".") + "/" + LockFileName;
  int fd = OsLayer::Open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // closing the only descriptor drops the flock
  m_fd = -1;
}
