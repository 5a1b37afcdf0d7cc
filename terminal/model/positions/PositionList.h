#pragma once
// The model behind the position-selection pane: the positions that pass the
// current filter, in display order, indexed by "account_instrument_direction"
// so that a pushed position is found at once, plus the rows the pane shows.
// The positions belong to the accounts of the data manager's stores; the list
// only points at them. Every position in it has its instrument link set; one
// without would sort with empty exchange, product and name texts.
//
// Threads: the data manager's thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kelvo_Queue.h"
#include "PositionFilter.h"

class PositionInfo;
class PositionListItem;
class PositionSnapshot;

class PositionList {
 public:
  // Empty, nothing visible (-1..-1), a filter that lets nothing in.
  PositionList();
  ~PositionList();
  PositionList(const PositionList&) = delete;
  PositionList& operator=(const PositionList&) = delete;

  // Appends at the tail. Callers add a position only when its key is not listed.
  void Add(PositionInfo* position);
  // False when the key is not listed.
  bool Remove(const char* accountId, const char* instrumentId, char direction);
  // The position's key is listed for this very object.
  bool Contains(const PositionInfo* position) const;
  // The position's key is listed at one of the visible rows.
  bool IsVisible(const PositionInfo* position);
  // A last row beyond the list becomes its last row.
  void SetVisibleRange(int32_t first, int32_t last);
  // Sets the visible range, then appends the positions of rows first..last that exist.
  void GetRange(int32_t first, int32_t last, std::vector<PositionInfo*>& positions);
  // Copies of the positions of rows first..last that exist; the caller owns it.
  std::unique_ptr<PositionSnapshot> CopyRange(int32_t first, int32_t last);
  // Copies of every row, TotalCount the number of rows.
  std::unique_ptr<PositionSnapshot> CopyAll();
  int32_t GetCount();
  // Empties the list; the visible range stays.
  void Clear();
  // Unlists every position of exactly this account, appending each to removed.
  void RemoveAccount(const char* accountId, std::vector<PositionInfo*>& removed);

  void SetFilter(const PositionFilter& filter);
  // SetFilter, then the rows sorted by the filter's sort mode.
  void SetFilterAndSort(const PositionFilter& filter);
  const PositionFilter& GetFilter() const { return *m_filter; }
  // kind 0 operation accounts, 1 fund accounts. False while no account filter is set.
  bool MatchesAccount(const char* accountId, int32_t kind) const;
  // False while neither the account nor the instrument filter is set.
  bool MatchesFilter(const PositionInfo* position) const;

  int32_t GetFirstVisible() const { return m_firstVisible; }
  int32_t GetLastVisible() const { return m_lastVisible; }

 private:
  static std::string KeyOf(const char* accountId, const char* instrumentId, char direction);
  static std::string KeyOf(const PositionInfo& position);
  void Sort();

  std::unique_ptr<PositionFilter> m_filter;
  Kelvo_Queue m_items;  // of PositionListItem, in display order
  std::map<std::string, PositionListItem*> m_index;
  int32_t m_firstVisible;
  int32_t m_lastVisible;
};
