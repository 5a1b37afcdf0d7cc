/*
 * Ends the flashes of rows in groups, one timer number per group. Add collects row ids in
 * m_pending, Arm moves them to m_armed under a fresh number, and OnTimer passes them to Finish,
 * which looks the ids up in the registry again.
 */
#include "PaneFlashEnds.h"

#include <algorithm>

PaneFlashEnds::PaneFlashEnds(PaneRow::Registry* rows, PaneFlashNumbers numbers)
    : m_pRows(rows),
      m_nFlashMs(numbers.flashMs),
      m_nLastNumber(numbers.firstNumber - 1),
      m_reserved(std::move(numbers.reserved)) {}

// Starting from 1 with 2 reserved, the calls give 1, then 3. Zero is skipped too.
uint32_t PaneFlashEnds::NextNumber() {
  do {
    ++m_nLastNumber;
  } while (m_nLastNumber == 0 || std::find(m_reserved.begin(), m_reserved.end(), m_nLastNumber) != m_reserved.end());
  return m_nLastNumber;
}

void PaneFlashEnds::Add(const PaneRow* row) {
  if (row != nullptr) m_pending.push_back(row->GetId());
}

void PaneFlashEnds::Arm() {
  if (m_pending.empty()) return;
  std::vector<uint32_t> ids;
  // The swap empties m_pending before the timer is armed, so rows added later belong to the next
  // end.
  ids.swap(m_pending);
  const uint32_t owner = NextNumber();
  if (!m_arm || !m_arm(m_nFlashMs, owner)) {
    Finish(ids);
    return;
  }
  m_armed[owner] = std::move(ids);
}

bool PaneFlashEnds::OnTimer(uint32_t owner) {
  auto found = m_armed.find(owner);
  if (found == m_armed.end()) return false;
  const std::vector<uint32_t> ids = std::move(found->second);
  // Erased before Finish, so a second call with this owner returns false.
  m_armed.erase(found);
  Finish(ids);
  return true;
}

void PaneFlashEnds::Finish(const std::vector<uint32_t>& ids) {
  if (!m_end) return;
  std::vector<PaneRow*> rows;
  rows.reserve(ids.size());
  for (uint32_t id : ids) {
    // A row removed since is no longer registered.
    auto row = m_pRows->find(id);
    if (row != m_pRows->end()) rows.push_back(row->second);
  }
  if (!rows.empty()) m_end(rows);
}

std::vector<uint32_t> PaneFlashEnds::GetOwners() const {
  std::vector<uint32_t> owners;
  owners.reserve(m_armed.size());
  for (const auto& entry : m_armed) owners.push_back(entry.first);
  return owners;
}
