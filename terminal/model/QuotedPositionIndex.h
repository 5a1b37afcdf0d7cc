#pragma once
// Which positions of a fund-account store a quote changes, so that a quote
// costs the positions it revalues and not the number of accounts: the holders
// of the quoted instrument (market values), the type-'2' options on it (their
// underlying values follow its last price) and the type-'6' options (their
// underlying values follow their underlying's last price on every quote of a
// known instrument). Applying a quote leaves every account as
// RealAccount::OnMarketPrice on each of them would, and tells the
// account-detail view of the same positions in the same order.
//
// An account joins with AddAccount and then reports each position it gains or
// loses. Accounts whose instrument store is not the index's are walked in
// full on every quote. Owned by its RealAccountManager; same thread.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class InstrumentInfo;
class InstrumentManager;
class PositionInfo;
class RealAccount;
struct DepthMarketData;

class QuotedPositionIndex {
 public:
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

  // The quote applied to every account of the index; true when any account
  // holds a position in the quoted instrument.
  bool ApplyQuote(const DepthMarketData& quote);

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
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
  };
  template <typename T>
  using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

  bool IsWalked(const RealAccount* account) const;
  InstrumentInfo* Find(const char* instrumentId) const;
  // Puts an entry whose instrument the store knows into the option list of its type.
  void Classify(const Entry& entry, const InstrumentInfo& instrument);
  // Entries whose instrument the store did not know when they came, now known.
  void ResolvePending();

  InstrumentManager* m_instruments;
  TextMap<std::vector<Holder>> m_holders;      // by instrument id
  TextMap<EntryList> m_optionsByUnderlying;    // type '2', by the underlying's id
  EntryList m_underlyingPriced;                // type '6'
  EntryList m_pending;                         // instrument not yet known
  // The list that holds an option or pending entry.
  std::unordered_map<const PositionInfo*, EntryList*> m_listOf;
  std::vector<RealAccount*> m_walked;
};
