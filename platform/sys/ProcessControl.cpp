#include "ProcessControl.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsProcessId(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

}  // namespace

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
