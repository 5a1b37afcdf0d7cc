#pragma once
// A row of the fund-account pane's tables: its kind and object (an account
// or a batch group, borrowed) and a number never reused, under which the
// pane's registry finds the row while it exists. Timers carry numbers, not
// row pointers, so a flash ending after its row went finds nothing.
#include <cstdint>
#include <unordered_map>

#include "ReportRow.h"

class FundRow : public ReportRow {
 public:
  using Registry = std::unordered_map<uint32_t, FundRow*>;

  // The registry is borrowed and must outlive the row.
  FundRow(void* object, int kind, Registry* registry, uint32_t id) : m_nKind(kind), m_nId(id), m_pRegistry(registry) {
    SetBookmark(object);
    (*m_pRegistry)[id] = this;
  }
  ~FundRow() override { m_pRegistry->erase(m_nId); }
  int GetKind() const { return m_nKind; }
  uint32_t GetId() const { return m_nId; }

 private:
  int m_nKind;
  uint32_t m_nId;
  Registry* m_pRegistry;
};
