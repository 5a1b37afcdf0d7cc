/*
 * Keeps the rows in a queue, which gives the display order, and a map from key to row, which gives
 * the lookup; a row added to or removed from one is added to or removed from the other. The filter
 * only answers whether a position matches and names the sort mode: setting it neither adds nor
 * drops rows, so callers do that. A row added after a sort stays at the tail until the next one.
 * Readers take a window of rows, either as pointers, which also records the visible range, or as
 * copies, which does not.
 */
#include "PositionList.h"

#include <algorithm>
#include <cstring>

#include "InstrumentInfo.h"
#include "PositionInfo.h"
#include "PositionListItem.h"
#include "PositionSnapshot.h"

namespace {

// Which figure of a position the volume and price columns sort by.
enum class Figure { Speculation, Hedge, Combined };

struct SortOrder {
  int column;  // 0 .. 11
  bool descending;
  Figure figure;
};

int CompareInts(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Exact; equal or unordered values are equal.
int CompareDoubles(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Byte by byte as signed characters, so the lead bytes of Chinese text order
// before ASCII.
int CompareTexts(const char* a, const char* b) {
  // Equal texts have to be settled here: the loop below has no check for the terminator and ends
  // only at a differing byte, which two unequal texts have at the latest where the shorter one
  // ends.
  if (std::strcmp(a, b) == 0) return 0;
  for (;; ++a, ++b) {
    // A byte of 0x80 or more is negative and so comes even before the terminator: a text that goes
    // on with a Chinese character sorts before its own beginning.
    const signed char x = static_cast<signed char>(*a);
    const signed char y = static_cast<signed char>(*b);
    if (x != y) return x < y ? -1 : 1;
  }
}

const char* ExchangeOf(const PositionInfo& p) { return p.Instrument != nullptr ? p.Instrument->ExchangeID : ""; }
const char* ProductOf(const PositionInfo& p) { return p.Instrument != nullptr ? p.Instrument->ProductID : ""; }
const char* NameOf(const PositionInfo& p) { return p.Instrument != nullptr ? p.Instrument->InstrumentName : ""; }

int VolumeOf(const PositionInfo& p, Figure figure) {
  switch (figure) {
    case Figure::Speculation: return p.SpecVolume;
    case Figure::Hedge: return p.HedgeVolume;
    default: return p.Volume;
  }
}

int TodayVolumeOf(const PositionInfo& p, Figure figure) {
  switch (figure) {
    case Figure::Speculation: return p.TodayVolume;
    case Figure::Hedge: return p.HedgeTodayVolume;
    default: return p.TodayVolume + p.HedgeTodayVolume;
  }
}

// Yesterday's lots are derived, not stored: with 10 lots in all, 3 speculation and 2 hedge lots of
// today, the combined figure is 5.
int YesterdayVolumeOf(const PositionInfo& p, Figure figure) {
  switch (figure) {
    case Figure::Speculation: return p.SpecVolume - p.TodayVolume;
    case Figure::Hedge: return p.HedgeVolume - p.HedgeTodayVolume;
    default: return p.Volume - p.TodayVolume - p.HedgeTodayVolume;
  }
}

double PositionPriceOf(const PositionInfo& p, Figure figure) {
  switch (figure) {
    case Figure::Speculation: return p.PositionPrice;
    case Figure::Hedge: return p.HedgePositionPrice;
    default: return p.GetAveragePrice();
  }
}

double OpenPriceOf(const PositionInfo& p, Figure figure) {
  switch (figure) {
    case Figure::Speculation: return p.OpenPrice;
    case Figure::Hedge: return p.HedgeOpenPrice;
    default: return p.GetAverageOpenPrice();
  }
}

// Ascending order of one column.
int CompareColumn(const PositionInfo& a, const PositionInfo& b, int column, Figure figure) {
  switch (column) {
    case 0: return CompareTexts(a.AccountID, b.AccountID);
    case 1: return CompareTexts(a.InstrumentID, b.InstrumentID);
    case 2: return CompareInts(static_cast<signed char>(a.Direction), static_cast<signed char>(b.Direction));
    case 3: return CompareInts(VolumeOf(a, figure), VolumeOf(b, figure));
    case 4: return CompareInts(TodayVolumeOf(a, figure), TodayVolumeOf(b, figure));
    case 5: return CompareInts(YesterdayVolumeOf(a, figure), YesterdayVolumeOf(b, figure));
    case 6: return CompareTexts(ExchangeOf(a), ExchangeOf(b));
    case 7: return CompareTexts(ProductOf(a), ProductOf(b));
    case 8: return CompareDoubles(PositionPriceOf(a, figure), PositionPriceOf(b, figure));
    case 9: return CompareTexts(NameOf(a), NameOf(b));
    case 10: return CompareDoubles(OpenPriceOf(a, figure), OpenPriceOf(b, figure));
    // Column 11. The market value compared is that of the whole position, so the figure makes no
    // difference here.
    default: return CompareDoubles(a.MarketValue, b.MarketValue);
  }
}

// The context is the SortOrder on Sort's stack, used only while QSort runs. CompareColumn yields
// just -1, 0 or 1, so negating it turns the order round and leaves ties as ties.
int CompareItems(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context) {
  const SortOrder& order = *static_cast<const SortOrder*>(context);
  const int r = CompareColumn(*static_cast<PositionListItem*>(a)->position,
                              *static_cast<PositionListItem*>(b)->position, order.column, order.figure);
  return order.descending ? -r : r;
}

}  // namespace

PositionList::PositionList()
    : m_filter(std::make_unique<PositionFilter>()), m_items(1, 1), m_firstVisible(-1), m_lastVisible(-1) {}

PositionList::~PositionList() {
  m_index.clear();
  m_items.RemoveAll();
}

// "%s_%s_%c" of account id, instrument id and direction, at most 199 bytes.
std::string PositionList::KeyOf(const char* accountId, const char* instrumentId, char direction) {
  std::string key(accountId);
  key += '_';
  key += instrumentId;
  key += '_';
  // Appending a zero direction would put a NUL byte inside the key; without it the key ends in
  // "_".
  if (direction != '\0') key += direction;
  if (key.size() > 199) key.resize(199);
  return key;
}

std::string PositionList::KeyOf(const PositionInfo& position) {
  return KeyOf(position.AccountID, position.InstrumentID, position.Direction);
}

// The key is built from the position now and again in Contains and IsVisible, so its account,
// instrument and direction must not change while it is listed. A second row under the same key
// would take over the index entry and leave the first one in the queue, out of Remove's reach.
void PositionList::Add(PositionInfo* position) {
  auto* item = new PositionListItem(position);
  m_items.AddItemAtTail(item);
  m_index[KeyOf(*position)] = item;
}

bool PositionList::Remove(const char* accountId, const char* instrumentId, char direction) {
  auto it = m_index.find(KeyOf(accountId, instrumentId, direction));
  if (it == m_index.end()) return false;
  delete it->second;  // leaves the queue as it goes
  m_index.erase(it);
  return true;
}

bool PositionList::Contains(const PositionInfo* position) const {
  if (position == nullptr) return false;
  auto it = m_index.find(KeyOf(*position));
  return it != m_index.end() && it->second->position == position;
}

bool PositionList::IsVisible(const PositionInfo* position) {
  if (position == nullptr || m_firstVisible < 0) return false;
  auto it = m_index.find(KeyOf(*position));
  if (it == m_index.end()) return false;
  // Rows may have gone since the range was set, so its end is cut again: with 5..9 set and 7 rows
  // left, only rows 5 and 6 are looked at.
  const int32_t last = std::min(m_lastVisible, GetCount() - 1);
  if (m_firstVisible > last) return false;
  Kelvo_QueueObject* item = m_items.PeekItemAt(m_firstVisible, 0);
  // A row does not know its number, so the visible ones are walked and compared by address.
  for (int32_t row = m_firstVisible; row <= last && item != nullptr; ++row, item = item->Next()) {
    if (item == it->second) return true;
  }
  return false;
}

void PositionList::SetVisibleRange(int32_t first, int32_t last) {
  m_firstVisible = first;
  m_lastVisible = std::min(last, GetCount() - 1);
}

void PositionList::GetRange(int32_t first, int32_t last, std::vector<PositionInfo*>& positions) {
  SetVisibleRange(first, last);
  const int32_t start = std::max(first, 0);
  if (start >= GetCount()) return;
  Kelvo_QueueObject* item = m_items.PeekItemAt(start, 0);
  for (int32_t row = start; row <= last && item != nullptr; ++row, item = item->Next()) {
    positions.push_back(static_cast<PositionListItem*>(item)->position);
  }
}

std::unique_ptr<PositionSnapshot> PositionList::CopyRange(int32_t first, int32_t last) {
  auto snapshot = std::make_unique<PositionSnapshot>();
  // The asked-for rows are recorded as given, even when fewer exist.
  snapshot->FirstIndex = first;
  snapshot->LastIndex = last;
  const int32_t start = std::max(first, 0);
  if (start >= GetCount()) return snapshot;
  Kelvo_QueueObject* item = m_items.PeekItemAt(start, 0);
  for (int32_t row = start; row <= last && item != nullptr; ++row, item = item->Next()) {
    snapshot->AddCopy(*static_cast<PositionListItem*>(item)->position);
  }
  return snapshot;
}

std::unique_ptr<PositionSnapshot> PositionList::CopyAll() {
  const int32_t count = GetCount();
  // count is one past the last row; the walk in CopyRange stops at the end of the queue.
  auto snapshot = CopyRange(0, count);
  snapshot->TotalCount = count;
  return snapshot;
}

int32_t PositionList::GetCount() { return static_cast<int32_t>(m_items.GetItemCount()); }

void PositionList::Clear() {
  m_index.clear();
  m_items.RemoveAll();
}

void PositionList::RemoveAccount(const char* accountId, std::vector<PositionInfo*>& removed) {
  // Every key of the account begins with its id and "_", and so do the keys of
  // any account whose id begins with this one and "_" ("A" and "A_X"): both
  // lie in this key range, interleaved, so the whole range is walked.
  const std::string prefix = std::string(accountId) + "_";
  for (auto it = m_index.lower_bound(prefix); it != m_index.end() && it->first.starts_with(prefix);) {
    PositionListItem* item = it->second;
    if (std::strcmp(item->position->AccountID, accountId) != 0) {
      ++it;
      continue;
    }
    // The position outlives its row, but the pointer has to be read before the row is deleted.
    removed.push_back(item->position);
    delete item;
    it = m_index.erase(it);
  }
}

void PositionList::SetFilter(const PositionFilter& filter) { *m_filter = filter; }

void PositionList::SetFilterAndSort(const PositionFilter& filter) {
  SetFilter(filter);
  Sort();
}

void PositionList::Sort() {
  const int32_t mode = m_filter->sortMode;
  // A mode outside 1..24 leaves the rows in the order they have.
  if (mode < 1 || mode > 24) return;
  Figure figure = Figure::Combined;
  if (m_filter->hedge == "投机") {
    figure = Figure::Speculation;
  } else if (m_filter->hedge == "套保") {
    figure = Figure::Hedge;
  }
  // Modes come in pairs, odd ascending and even descending: 7 and 8 both give column 3, the
  // volume, as 6 / 2 and 7 / 2 are 3 in whole numbers.
  SortOrder order{(mode - 1) / 2, mode % 2 == 0, figure};
  m_items.QSort(&CompareItems, &order);
}

bool PositionList::MatchesAccount(const char* accountId, int32_t kind) const {
  if (m_filter->account.length() == 0) return false;
  // A filter kind of 2 takes operation and fund accounts alike.
  if (kind != m_filter->accountKind && m_filter->accountKind != 2) return false;
  return PositionFilter::MatchText(m_filter->account.c_str(), accountId);
}

bool PositionList::MatchesFilter(const PositionInfo* position) const {
  if (position == nullptr) return false;
  if (m_filter->account.length() == 0 && m_filter->instrument.length() == 0) return false;
  return m_filter->Matches(*position);
}
