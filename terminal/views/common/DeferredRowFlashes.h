#pragma once
// The flashes of account rows whose cells wait to be written (a stale row,
// ReportRow::MarkStale): per row, the change marks of the pushes since the row
// was last written, split at the last flash end that came between them. The
// pane writes the row from them when it is next read.
//
// User-interface thread only.
#include <cstdint>
#include <unordered_map>

// Extra: what a pane keeps besides of the row at its last flash end.
struct NoFlashExtra {};

template <int MarkCount, typename Extra = NoFlashExtra>
class DeferredRowFlashes {
 public:
  struct Flash {
    // Marks of the pushes before the last flash end: their cells rest.
    uint8_t before[MarkCount] = {};
    // Marks of the pushes after it: their cells still flash.
    uint8_t after[MarkCount] = {};
    // A flash end came since the row was last written.
    bool ended = false;
    // Whether flashing was on at the first of the pushes.
    bool flick = false;
    Extra extra{};
  };

  bool Has(uint32_t row) const { return m_rows.count(row) != 0; }
  // The row's record, added (with flashing as given) when it has none.
  Flash& Of(uint32_t row, bool flick) {
    auto [it, added] = m_rows.try_emplace(row);
    if (added) it->second.flick = flick;
    return it->second;
  }
  // A push's marks, ORed into what flashes now.
  void Push(uint32_t row, const uint8_t* marks, bool flick) {
    Flash& flash = Of(row, flick);
    for (int mark = 0; mark < MarkCount; ++mark) flash.after[mark] |= marks[mark];
  }
  // The row's flash ended: what flashed rests from now on.
  Flash& End(uint32_t row, bool flick) {
    Flash& flash = Of(row, flick);
    flash.ended = true;
    for (int mark = 0; mark < MarkCount; ++mark) {
      flash.before[mark] |= flash.after[mark];
      flash.after[mark] = 0;
    }
    return flash;
  }
  // The row's record, removed (an empty one when it had none).
  Flash Take(uint32_t row) {
    Flash flash;
    if (auto it = m_rows.find(row); it != m_rows.end()) {
      flash = it->second;
      m_rows.erase(it);
    }
    return flash;
  }
  void Clear() { m_rows.clear(); }

 private:
  std::unordered_map<uint32_t, Flash> m_rows;
};
