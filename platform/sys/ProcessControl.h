#pragma once
// Processes found through /proc.
#include <sys/types.h>

class ProcessControl {
 public:
  // The id of a process of the same user whose executable is exactly
  // executablePath (in the disk's form, absolute), this process left out; a
  // program replaced or deleted while it runs still counts (its link reads
  // "<path> (deleted)"). 0 when there is none.
  static pid_t FindByExecutable(const char* executablePath);
};
