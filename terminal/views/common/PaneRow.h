#pragma once
// A row of a report pane's tables that the pane finds again by number: its
// kind and object (borrowed) and a number never reused, under which the
// pane's registry holds the row while it exists. Timers carry numbers, not
// row pointers, so a flash ending after its row went finds nothing.
#include <cstdint>
#include <unordered_map>

#include "ReportRow.h"

class PaneRow : public ReportRow {
 public:
  using Registry = std::unordered_map<uint32_t, PaneRow*>;

  // The registry is borrowed and must outlive the row.
  PaneRow(void* object, int kind, Registry* registry, uint32_t id) : m_nKind(kind), m_nId(id), m_pRegistry(registry) {
    SetBookmark(object);
    (*m_pRegistry)[id] = this;
  }
  ~PaneRow() override { m_pRegistry->erase(m_nId); }
  PaneRow(const PaneRow&) = delete;
  PaneRow& operator=(const PaneRow&) = delete;

  int GetKind() const { return m_nKind; }
  uint32_t GetId() const { return m_nId; }

 private:
  int m_nKind;
  uint32_t m_nId;
  Registry* m_pRegistry;
};
