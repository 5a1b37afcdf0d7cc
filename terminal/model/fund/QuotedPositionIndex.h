#pragma once
// Which positions of a fund-account store a quote changes, so that a quote
// costs the positions it revalues and not the number of accounts: the holders
// of the quoted instrument (market values), the type-'2' options on it (their
// underlying values follow its last price) and the type-'6' options, kept in
// one bucket per underlying (their underlying values follow that underlying's
// last price). Applying a quote leaves every account as
// RealAccount::OnMarketPrice on each of them would, and tells the
// account-detail view of the same positions in the same order.
//
// A type-'6' bucket is revalued on a quote of its underlying, and on any quote
// once its underlying's last price differs from the one it applied last or one
// of its positions is new or changed (OnPositionChanged); otherwise its values
// are already what a revaluation would give.
//
// Options are classified by the instrument the store finds for them; the
// store's generation tells when that may have changed (a reload, a clear, new
// instruments), and the next quote classifies every position again.
//
// An account joins with AddAccount and then reports each position it gains or
// loses. Accounts whose instrument store is not the index's are walked in
// full on every quote. Owned by its RealAccountManager; same thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class InstrumentInfo;
class InstrumentManager;
class PositionInfo;
class RealAccount;
struct DepthMarketData;

class QuotedPositionIndex {
 public:
  // What the quotes did, counted since the index was made.
  struct Work {
    uint64_t visited = 0;   // positions a quote revalued or refreshed
    uint64_t revalued = 0;  // of those, the positions whose value changed
  };

  // The instrument store is borrowed and may be null.
  explicit QuotedPositionIndex(InstrumentManager* instruments);
  ~QuotedPositionIndex();
  QuotedPositionIndex(const QuotedPositionIndex&) = delete;
  QuotedPositionIndex& operator=(const QuotedPositionIndex&) = delete;

  // The account and its positions join or leave the index.
  void AddAccount(RealAccount* account);
  void RemoveAccount(RealAccount* account);
  // Called by an account of the index for each position it gains or loses.
  void OnPositionAdded(RealAccount* account, PositionInfo* position);
  void OnPositionRemoved(RealAccount* account, PositionInfo* position);
  // Called when a held position's volumes changed in place.
  void OnPositionChanged(RealAccount* account, PositionInfo* position);

  // The quote applied to every account of the index; true when any account
  // holds a position in the quoted instrument.
  bool ApplyQuote(const DepthMarketData& quote);

  const Work& GetWork() const { return m_work; }
  // Positions that left an account of the index, an account's leaving
  // counted too: while it stays, every position found earlier still exists.
  uint64_t GetRemovals() const { return m_removals; }

  // Each account holding the instrument, with its long and its short position
  // (either may be null), the accounts walked in full included; no order.
  using HolderVisit = std::function<void(RealAccount& account, PositionInfo* longPosition, PositionInfo* shortPosition)>;
  void ForEachHolder(const char* instrumentId, const HolderVisit& visit) const;

 private:
  struct Entry {
    RealAccount* account;
    PositionInfo* position;
  };
  // Entries in no particular order, removed in constant time.
  class EntryList {
   public:
    void Add(const Entry& entry);
    void Remove(const PositionInfo* position);
    const std::vector<Entry>& Entries() const { return m_entries; }
    bool Empty() const { return m_entries.empty(); }

   private:
    std::vector<Entry> m_entries;
    std::unordered_map<const PositionInfo*, size_t> m_slots;
  };
  // An account's long and short position of one instrument; one may be null.
  struct Holder {
    RealAccount* account;
    PositionInfo* longPosition;
    PositionInfo* shortPosition;
  };
  // What a quote of one instrument id reaches.
  struct QuotedEntries {
    std::vector<Holder> holders;
    EntryList options;  // type '2' on this instrument
  };
  // The type-'6' options of one underlying.
  struct UnderlyingBucket {
    const InstrumentInfo* underlying = nullptr;
    EntryList entries;
    double appliedPrice = 0;  // the underlying's last price at the last revaluation
    double quotePrice = 0;    // its last price as the current quote read it
    bool stale = true;        // revalue on the next quote whatever the price
  };
  // Where an option entry is kept: its list, and its bucket for type '6'.
  struct Place {
    EntryList* list;
    UnderlyingBucket* bucket;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
  };
  template <typename T>
  using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

  static void Prefetch(const Holder& holder);
  bool IsWalked(const RealAccount* account) const;
  InstrumentInfo* Find(const char* instrumentId) const;
  // Puts an option entry into the list its instrument, as the store finds it now, calls for.
  void Classify(const Entry& entry);
  // Every position classified again against the store's present catalogue.
  void ClassifyAll();
  void RevalueBucket(UnderlyingBucket& bucket, const RealAccount* shown);
  // The shown account walks its positions in key order, so the view hears of them as it would from the account.
  void RefreshShownAccount(RealAccount& shown, const DepthMarketData& quote, const InstrumentInfo& quoted,
                           const EntryList* quotedOptions);
  void Count(bool changed);

  InstrumentManager* m_instruments;
  uint64_t m_generation = 0;  // of the store when the options were classified
  TextMap<QuotedEntries> m_quoted;  // by instrument id; options by their underlying's id
  std::vector<std::unique_ptr<UnderlyingBucket>> m_buckets;
  std::unordered_map<const InstrumentInfo*, UnderlyingBucket*> m_bucketOf;
  std::unordered_map<const PositionInfo*, Place> m_placeOf;
  std::unordered_set<RealAccount*> m_indexed;
  std::vector<RealAccount*> m_walked;
  Work m_work;
  uint64_t m_removals = 0;
};
