#pragma once
// In-process recursive lock without time-out: the owning thread may lock again
// and must unlock as often as it locked.
#include "Kelvo_BaseLock.h"

namespace OsLayer {
struct CriticalSection;
}

class Kelvo_Lock : public Kelvo_BaseLock {
 public:
  Kelvo_Lock();
  ~Kelvo_Lock() override;
  void Lock() override;
  void Unlock() override;

  Kelvo_Lock(const Kelvo_Lock&) = delete;
  Kelvo_Lock& operator=(const Kelvo_Lock&) = delete;

 private:
  OsLayer::CriticalSection* m_section;
};
