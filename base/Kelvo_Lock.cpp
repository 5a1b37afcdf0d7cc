#include "Kelvo_Lock.h"

#include "OsSync.h"

// Creation can fail only for want of memory; the lock then does nothing, as it has no error result.
Kelvo_Lock::Kelvo_Lock() : m_section(OsLayer::CriticalSectionCreate()) {}

Kelvo_Lock::~Kelvo_Lock() { OsLayer::CriticalSectionDelete(m_section); }

void Kelvo_Lock::Lock() { OsLayer::CriticalSectionEnter(m_section); }

void Kelvo_Lock::Unlock() { OsLayer::CriticalSectionLeave(m_section); }
