#include "Kelvo_Lock.h"

#include "OsSync.h"

// Creation can fail only for want of memory; the lock then does nothing, as it has no error result.
Kelvo_Lock::Kelvo_Lock() : section_(OsLayer::CriticalSectionCreate()) {}

Kelvo_Lock::~Kelvo_Lock() { OsLayer::CriticalSectionDelete(section_); }

void Kelvo_Lock::Lock() { OsLayer::CriticalSectionEnter(section_); }

void Kelvo_Lock::Unlock() { OsLayer::CriticalSectionLeave(section_); }
