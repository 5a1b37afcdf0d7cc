#pragma once
// The ends of the flashes of a report pane's rows: the rows that changed in
// one push share one timer, and its end finds them by number, so a row that
// went before its flash ended is skipped without a look at the tables. Rows
// and flash ends take their numbers from one counter that never reuses one
// and never hands out the owners of the pane's own timers.
//
// User-interface thread only (the timer's callback posts to the pane's
// window; the pane's handler calls OnTimer).
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "PaneRow.h"

// How long a flash lasts and how rows and flash ends are numbered: from
// firstNumber on, skipping reserved (the owners of the pane's own timers).
struct PaneFlashNumbers {
  uint32_t flashMs = 200;
  uint32_t firstNumber = 1;
  std::vector<uint32_t> reserved;
};

class PaneFlashEnds {
 public:
  // Arms a one-shot timer of owner; false when none could be armed.
  using ArmTimer = std::function<bool(uint32_t ms, uint32_t owner)>;
  // Gives rows back their resting colours (the rows of one end that still
  // exist, in the order they flashed) and redraws once.
  using EndRows = std::function<void(const std::vector<PaneRow*>& rows)>;

  // The registry is borrowed and must outlive this object.
  PaneFlashEnds(PaneRow::Registry* rows, PaneFlashNumbers numbers);
  void SetTimer(ArmTimer arm) { m_arm = std::move(arm); }
  void SetEndRows(EndRows end) { m_end = std::move(end); }

  uint32_t NextNumber();
  // The row flashes until the end armed next.
  void Add(const PaneRow* row);
  // One end for the rows added since the last Arm; without a timer their
  // flash ends now rather than never.
  void Arm();
  // A timer of the pane fired: true when it was a flash end (its rows that
  // still exist were ended).
  bool OnTimer(uint32_t owner);
  // The owners of the armed ends, oldest first.
  std::vector<uint32_t> GetOwners() const;
  bool IsPending() const { return !m_pending.empty(); }

 private:
  void Finish(const std::vector<uint32_t>& ids);

  PaneRow::Registry* m_pRows;
  uint32_t m_nFlashMs;
  uint32_t m_nLastNumber;
  std::vector<uint32_t> m_reserved;
  ArmTimer m_arm;
  EndRows m_end;
  std::vector<uint32_t> m_pending;
  std::map<uint32_t, std::vector<uint32_t>> m_armed;
};
