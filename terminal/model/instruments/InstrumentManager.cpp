/*
 * Keeps the terminal's instruments, finds them by id, position or product, and moves them to and
 * from a database table that serves as a cache. Instruments arrive through LoadInstrumentCache or
 * AddInstrument, and LinkOptionUnderlyings must follow once all are in. Clear empties the
 * catalogue for a reload but sets the old objects aside; the next load puts them back under their
 * ids, so pointers held elsewhere stay valid and current. The list and the id map change together
 * under the exclusive side of one lock, and look-ups take the shared side.
 */
#include "InstrumentManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include <tinyxml.h>

#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "XmlText.h"

namespace {

// The row with productname 'time' describes no instrument: its instrumentname holds the trading
// day for which the cache was saved.
const char kMarkerQuery[] = "select instrumentname, productname from instrument where productname='time'";
// LoadInstrumentCache reads these columns by position, 0 to 13, so a change of order here must be
// made there too.
const char kRowsQuery[] =
    "select instrumentname, productname, PriceTick,volumemul,ExchangeID,ExpireDate,StrickPrice,InstrumentType,"
    "OPDirect,UnderlyinginstrID,InstrumnetNames,IsTrading,StartDeliveryDate,EndDeliveryDate from instrument "
    "where productname!='time'";
// This removes the marker row as well, so a save has to write it again.
const char kDelete[] = "delete from instrument";
// The fifteen columns of the table in their order. InstrumentName holds the id
// and InstrumnetNames the display name; the spellings are the table's.
const char kInsert[] =
    "insert into instrument(InstrumentName,ProductName,PriceTick,volumemul,ExchangeID,ProductClass,ExpireDate,"
    "StrickPrice,InstrumentType,OPDirect,UnderlyinginstrID,InstrumnetNames,IsTrading,StartDeliveryDate,"
    "EndDeliveryDate) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Must equal the number of placeholders above and of the values in both parameter arrays of
// SaveInstrumentCache.
constexpr int kColumnCount = 15;

// Short-name keys are cut to these lengths when stored and when looked up.
constexpr size_t kStoredKeyLength = 28;
constexpr size_t kLookupKeyLength = 19;

// ASCII letters only: a GBK byte never changes, whatever the process locale.
bool EqualsIgnoringCase(const char* a, const char* b) {
  // A shorter text meets its NUL against a letter and differs, so "cu" does not match "cu2401",
  // while "CU2401" does.
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Gives "CFFEX+IF" for exchange CFFEX and product IF. The cut applies to the joined text, so a
// long exchange id leaves less room for the product.
std::string ShortNameKey(const char* exchangeId, const char* productId, size_t length) {
  std::string key = std::string(exchangeId) + "+" + productId;
  if (key.size() > length) key.resize(length);
  return key;
}

// A one-character text column; a NUL character is stored as "".
KelvoDBParam CharText(const char& c) { return KelvoDBParam::MakeText(&c, c != '\0' ? 1 : 0); }

// The names of the descriptive fields that differ, or "" when none does.
// ProductClass is left out: the cache does not hold it.
std::string ChangedFields(const InstrumentInfo& kept, const InstrumentInfo& loaded) {
  std::string names;
  auto note = [&names](bool differs, const char* name) {
    if (!differs) return;
    if (!names.empty()) names += ",";
    names += name;
  };
  note(std::strcmp(kept.InstrumentName, loaded.InstrumentName) != 0, "InstrumentName");
  note(std::strcmp(kept.ExchangeID, loaded.ExchangeID) != 0, "ExchangeID");
  note(std::strcmp(kept.ProductID, loaded.ProductID) != 0, "ProductID");
  note(kept.VolumeMultiple != loaded.VolumeMultiple, "VolumeMultiple");
  note(kept.PriceTick != loaded.PriceTick, "PriceTick");
  note(kept.ExpireDate != loaded.ExpireDate, "ExpireDate");
  note(kept.StartDeliveryDate != loaded.StartDeliveryDate, "StartDeliveryDate");
  note(kept.EndDeliveryDate != loaded.EndDeliveryDate, "EndDeliveryDate");
  note(kept.IsTrading != loaded.IsTrading, "IsTrading");
  note(kept.StrikePrice != loaded.StrikePrice, "StrikePrice");
  note(kept.InstrumentType != loaded.InstrumentType, "InstrumentType");
  note(kept.OPDirect != loaded.OPDirect, "OPDirect");
  note(std::strcmp(kept.UnderlyingInstrID, loaded.UnderlyingInstrID) != 0, "UnderlyingInstrID");
  return names;
}

}  // namespace

// Each of the three may be null: without a database the cache is neither read nor written, without
// a log the messages are dropped, and without shared data the trading day counts as 0.
InstrumentManager::InstrumentManager(ConfigDB* configDB, Kelvo_Log* log, const PublicData* publicData)
    : m_configDB(configDB), m_log(log), m_publicData(publicData) {}

// Instruments are freed here through m_owned, including those that Clear took out of the
// catalogue. Until then a pointer handed out by a look-up stays valid.
InstrumentManager::~InstrumentManager() = default;

// Takes ownership of a heap object. Its id and product must already be filled in, because Insert
// copies them as keys.
void InstrumentManager::AddInstrument(InstrumentInfo* instrument) {
  if (instrument == nullptr) return;
  m_owned.emplace_back(instrument);
  {
    std::unique_lock guard(m_catalogueLock);
    Insert(instrument);
  }
  NextGeneration();
}

// The caller holds the catalogue lock exclusively. emplace keeps an existing entry, so a second
// object with the same id joins the list but is not found by id, and a product stays with the
// exchange first seen for it.
void InstrumentManager::Insert(InstrumentInfo* instrument) {
  m_instruments.push_back(instrument);
  m_byId.emplace(instrument->InstrumentID, instrument);
  m_productExchange.emplace(instrument->ProductID, instrument->ExchangeID);
}

InstrumentInfo* InstrumentManager::FindInstrument(const char* instrumentId) const {
  if (instrumentId == nullptr) return nullptr;
  std::shared_lock guard(m_catalogueLock);
  return FindLocked(instrumentId);
}

// For callers that already hold the lock, shared or exclusive; taking it again on the same thread
// is not allowed for a shared mutex. The id must not be null.
InstrumentInfo* InstrumentManager::FindLocked(const char* instrumentId) const {
  auto it = m_byId.find(std::string_view(instrumentId));
  return it != m_byId.end() ? it->second : nullptr;
}

InstrumentInfo* InstrumentManager::FindInstrumentNoCase(const char* instrumentId) const {
  if (instrumentId == nullptr) return nullptr;
  const std::string* firstId = nullptr;
  InstrumentInfo* found = nullptr;
  std::shared_lock guard(m_catalogueLock);
  // Goes through the whole map and keeps the smallest matching id, so the result does not depend
  // on the map's order. If both "CU2401" and "cu2401" exist, "Cu2401" finds "CU2401", since
  // capitals sort first.
  for (const auto& [id, instrument] : m_byId) {
    if (EqualsIgnoringCase(id.c_str(), instrumentId) && (firstId == nullptr || id < *firstId)) {
      firstId = &id;
      found = instrument;
    }
  }
  return found;
}

// Replaces the last occurrence of the side letter, because the product may contain it too:
// "CF405C15000" becomes "CF405P15000", with the first C untouched. Without the letter the id is
// looked up unchanged and finds the instrument itself.
InstrumentInfo* InstrumentManager::FindTwin(const char* id, char from, char to) const {
  if (id == nullptr) return nullptr;
  char twin[32];
  CopyText(twin, id);
  if (char* last = std::strrchr(twin, from)) *last = to;
  return FindInstrument(twin);
}

InstrumentInfo* InstrumentManager::FindCallOf(const char* putId) const { return FindTwin(putId, 'P', 'C'); }

InstrumentInfo* InstrumentManager::FindPutOf(const char* callId) const { return FindTwin(callId, 'C', 'P'); }

// The count may change between GetCount and this call, as each locks on its own, so a walk by
// index must be ready for a null.
InstrumentInfo* InstrumentManager::GetAt(int index) const {
  std::shared_lock guard(m_catalogueLock);
  if (index < 0 || static_cast<size_t>(index) >= m_instruments.size()) return nullptr;
  return m_instruments[static_cast<size_t>(index)];
}

int InstrumentManager::GetCount() const {
  std::shared_lock guard(m_catalogueLock);
  return static_cast<int>(m_instruments.size());
}

// Appends one instrument per id and sorts just the appended part; what the caller already had in
// the vector stays in place. The sort runs outside the lock, since the ids of stored objects do
// not change.
void InstrumentManager::GetAllInstruments(std::vector<InstrumentInfo*>& instruments) const {
  const size_t start = instruments.size();
  {
    std::shared_lock guard(m_catalogueLock);
    for (const auto& entry : m_byId) instruments.push_back(entry.second);
  }
  std::sort(instruments.begin() + static_cast<std::ptrdiff_t>(start), instruments.end(),
            [](const InstrumentInfo* a, const InstrumentInfo* b) { return std::strcmp(a->InstrumentID, b->InstrumentID) < 0; });
}

const char* InstrumentManager::GetExchangeOfProduct(const char* productId) const {
  if (productId != nullptr) {
    // The map never loses an entry, so the text outlives the lock.
    std::shared_lock guard(m_catalogueLock);
    auto it = m_productExchange.find(std::string_view(productId));
    if (it != m_productExchange.end()) return it->second.c_str();
  }
  Log(1, "<Error> no find exchange [%s]", productId != nullptr ? productId : "");
  return nullptr;
}

// The quiet counterpart of GetExchangeOfProduct, which logs an error on a miss. Products stay
// known after Clear, which does not empty this map.
bool InstrumentManager::HasProduct(const char* productId) const {
  if (productId == nullptr) return false;
  std::shared_lock guard(m_catalogueLock);
  return m_productExchange.find(std::string_view(productId)) != m_productExchange.end();
}

const char* InstrumentManager::FindFuturesProduct(const char* productId) const {
  if (productId == nullptr) return nullptr;
  std::shared_lock guard(m_catalogueLock);
  // Returns the spelling stored with the first matching futures contract, not the caller's, so the
  // result can serve as a key in the case-sensitive look-ups.
  for (const InstrumentInfo* instrument : m_instruments) {
    if (instrument->IsFutures() && EqualsIgnoringCase(instrument->ProductID, productId)) return instrument->ProductID;
  }
  return nullptr;
}

int InstrumentManager::LinkOptionUnderlyings() {
  // Has to come before the links: otherwise a new option would be linked to a freshly loaded
  // underlying that is then replaced by the kept object.
  RestoreRetainedInstruments();
  // Only this thread changes the list, so it walks it without the lock.
  for (InstrumentInfo* option : m_instruments) {
    if (!option->IsOption()) continue;
    InstrumentInfo* underlying = FindInstrument(option->UnderlyingInstrID);
    if (underlying == nullptr) {
      Log(1, "<Error> no find Target instrument of OP [%s][%s]", option->InstrumentID, option->UnderlyingInstrID);
    }
    // The usual case after a reload: the kept option already points to the kept underlying, and
    // nothing is written.
    if (option->Underlying == underlying) continue;
    if (option->m_wasRetained) {
      // Other threads follow this link without a lock.
      Log(2, "<Warn> underlying link of [%s] changed on re-query; the old link stays until the next start",
          option->InstrumentID);
      continue;
    }
    option->Underlying = underlying;
  }
  NextGeneration();
  return GetCount();
}

// Hands a kept object back once and forgets it, or returns null for an id that is new. The kept
// object wins even when the loaded values differ; the difference is only logged. Both callers hold
// the catalogue lock exclusively.
InstrumentInfo* InstrumentManager::TakeRetained(const InstrumentInfo& loaded) {
  auto it = m_retained.find(std::string_view(loaded.InstrumentID));
  if (it == m_retained.end()) return nullptr;
  InstrumentInfo* kept = it->second;
  m_retained.erase(it);
  const std::string changed = ChangedFields(*kept, loaded);
  if (!changed.empty()) {
    // Other threads read these fields without a lock: they change at the next start.
    Log(2, "<Warn> instrument [%s] changed on re-query [%s]; the old values stay until the next start",
        kept->InstrumentID, changed.c_str());
  }
  return kept;
}

void InstrumentManager::RestoreRetainedInstruments() {
  // On a first load nothing has been set aside, so the exclusive lock is not needed.
  if (m_retained.empty()) return;
  std::unique_lock guard(m_catalogueLock);
  // Needed for instruments that came through AddInstrument; LoadInstrumentCache has already taken
  // its kept objects back, so they find no entry here. The slot is a reference, so the kept object
  // takes the same position in the list.
  for (InstrumentInfo*& slot : m_instruments) {
    auto byId = m_byId.find(std::string_view(slot->InstrumentID));
    // A later duplicate of an id is not what the id finds.
    if (byId == m_byId.end() || byId->second != slot) continue;
    if (InstrumentInfo* kept = TakeRetained(*slot)) {
      // The new object stays owned: a look-up may already have handed it out.
      slot = kept;
      byId->second = kept;
    }
  }
}

bool InstrumentManager::LoadInstrumentCache() {
  if (m_configDB == nullptr) return false;
  KelvoRecordSet* rows = nullptr;
  if (m_configDB->Query(kMarkerQuery, &rows) != 0 || rows == nullptr) {
    Log(1, "<Error> SQL QryFaild! SQL:[%s]", kMarkerQuery);
    if (rows != nullptr) rows->Release();
    return false;
  }
  const bool hasMarker = !rows->IsEOF();
  const int cacheDay = hasMarker ? rows->GetInt(0) : 0;
  rows->Release();
  // A null m_publicData makes this 0, and then a cache of whatever day passes the age check below.
  const int tradingDay = m_publicData != nullptr ? m_publicData->TradingDay : 0;
  if (!hasMarker) {
    Log(3, "<App> instrument cache has no date row; instruments are queried");
    return false;
  }
  // A cache of 20240913 is refused on trading day 20240916; one of the same or a later day is
  // used.
  if (cacheDay < tradingDay) {
    Log(3, "<App> instrument cache of [%d] is older than the trading day [%d]", cacheDay, tradingDay);
    return false;
  }

  rows = nullptr;
  if (m_configDB->Query(kRowsQuery, &rows) != 0 || rows == nullptr) {
    Log(1, "<Error> QryFail SQL:[%s]", kRowsQuery);
    if (rows != nullptr) rows->Release();
    return false;
  }
  // Read whole before any goes into the store, so a read that fails half-way
  // leaves the store as it was.
  std::vector<std::unique_ptr<InstrumentInfo>> loaded;
  bool readFailed = false;
  while (!rows->IsEOF()) {
    auto instrument = std::make_unique<InstrumentInfo>();
    CopyText(instrument->InstrumentID, rows->GetText(0));
    CopyText(instrument->ProductID, rows->GetText(1));
    instrument->PriceTick = rows->GetDouble(2);
    instrument->VolumeMultiple = rows->GetInt(3);
    CopyText(instrument->ExchangeID, rows->GetText(4));
    instrument->ExpireDate = rows->GetInt(5);
    instrument->StrikePrice = rows->GetDouble(6);
    // The first character stands for the whole column; an empty text gives the NUL character,
    // which is how CharText stores it.
    instrument->InstrumentType = rows->GetText(7)[0];
    instrument->OPDirect = rows->GetText(8)[0];
    CopyText(instrument->UnderlyingInstrID, rows->GetText(9));
    CopyText(instrument->InstrumentName, rows->GetText(10));
    instrument->IsTrading = rows->GetInt(11);
    instrument->StartDeliveryDate = rows->GetInt(12);
    instrument->EndDeliveryDate = rows->GetInt(13);
    instrument->CompleteLoadedFields();
    loaded.push_back(std::move(instrument));
    // A failing step is not the end of the rows: it discards everything read so far, so that a
    // partial list is not taken for the full one.
    if (rows->Next() != 0) {
      readFailed = true;
      break;
    }
  }
  rows->Release();
  if (readFailed) {
    Log(1, "<Error> QryFail SQL:[%s]", kRowsQuery);
    return false;
  }
  if (loaded.empty()) {
    Log(3, "<App> instrument cache holds no instrument; instruments are queried");
    return false;
  }
  {
    std::unique_lock guard(m_catalogueLock);
    for (std::unique_ptr<InstrumentInfo>& instrument : loaded) {
      if (InstrumentInfo* kept = TakeRetained(*instrument)) {
        Insert(kept);  // the loaded copy was never handed out and goes now
      } else {
        // The raw pointer must be taken before the move, which leaves the unique_ptr empty.
        Insert(instrument.get());
        m_owned.push_back(std::move(instrument));
      }
    }
  }
  NextGeneration();
  return true;
}

// Relies on the caller having checked m_configDB. The result lets SaveInstrumentCache chain its
// steps and stop at the first failure.
bool InstrumentManager::ExecuteSaveStep(const char* sql, const KelvoDBParam* params, int count) {
  if (m_configDB->ExecuteBound(sql, params, count) == 0) return true;
  Log(1, "<Error> Execute Sql fail. [%s]", sql);
  return false;
}

// Replaces the whole table in one transaction: old rows out, marker in, then one row per id. If a
// step fails, the previous cache remains.
bool InstrumentManager::SaveInstrumentCache() {
  if (m_configDB == nullptr) return false;
  // Rolled back on every return before the commit.
  ConfigTransaction transaction(m_configDB);
  if (transaction.GetBeginResult() != 0) {
    Log(1, "<Error> Execute Sql fail. [%s]", ConfigTransaction::kBegin);
    return false;
  }
  bool saved = ExecuteSaveStep(kDelete, nullptr, 0);

  Kelvo_String day;
  day.sprintf("%d", m_publicData != nullptr ? m_publicData->TradingDay : 0);
  const char zero = '0';
  // Follows the column order of kInsert. The day goes into the id column as text, and
  // LoadInstrumentCache reads it back as a number.
  const KelvoDBParam marker[kColumnCount] = {
      KelvoDBParam::MakeText(day.c_str()), KelvoDBParam::MakeText("time"), KelvoDBParam::MakeDouble(0),
      KelvoDBParam::MakeInt(0),            KelvoDBParam::MakeText(""),     KelvoDBParam::MakeText(""),
      KelvoDBParam::MakeInt(0),            KelvoDBParam::MakeDouble(0),    CharText(zero),
      CharText(zero),                      KelvoDBParam::MakeText(""),     KelvoDBParam::MakeText(""),
      KelvoDBParam::MakeInt(0),            KelvoDBParam::MakeInt(0),       KelvoDBParam::MakeInt(0)};
  saved = saved && ExecuteSaveStep(kInsert, marker, kColumnCount);

  // Held to the end of the method, so the list cannot change between rows; the loop therefore uses
  // FindLocked instead of FindInstrument, which would lock again.
  std::shared_lock guard(m_catalogueLock);
  for (size_t i = 0; saved && i < m_instruments.size(); ++i) {
    const InstrumentInfo* p = m_instruments[i];
    // The table's id is unique: a later duplicate of an id is not written.
    if (FindLocked(p->InstrumentID) != p) continue;
    const KelvoDBParam row[kColumnCount] = {KelvoDBParam::MakeText(p->InstrumentID),
                                            KelvoDBParam::MakeText(p->ProductID),
                                            KelvoDBParam::MakeDouble(FormatToDouble("%.6f", p->PriceTick)),
                                            KelvoDBParam::MakeInt(p->VolumeMultiple),
                                            KelvoDBParam::MakeText(p->ExchangeID),
                                            CharText(p->ProductClass),
                                            KelvoDBParam::MakeInt(p->ExpireDate),
                                            KelvoDBParam::MakeDouble(p->StrikePrice),
                                            CharText(p->InstrumentType),
                                            CharText(p->OPDirect),
                                            KelvoDBParam::MakeText(p->UnderlyingInstrID),
                                            KelvoDBParam::MakeText(p->InstrumentName),
                                            KelvoDBParam::MakeInt(p->IsTrading),
                                            KelvoDBParam::MakeInt(p->StartDeliveryDate),
                                            KelvoDBParam::MakeInt(p->EndDeliveryDate)};
    if (!ExecuteSaveStep(kInsert, row, kColumnCount)) {
      Log(1, "<Error> instrument cache not saved: [%s] could not be written", p->InstrumentID);
      saved = false;
    }
  }

  if (!saved) return false;
  if (transaction.Commit() != 0) {
    Log(1, "<Error> Execute Sql fail. [%s]", ConfigTransaction::kCommit);
    return false;
  }
  return true;
}

void InstrumentManager::LoadContractXml() {
  const std::string path = std::string(OsLayer::ProgramFolder()) + "/contract.xml";
  TiXmlDocument document;
  std::string text;
  // The comma discards what Parse returns; the document's error flag alone decides.
  if (!ReadXmlText(path.c_str(), text) ||
      (document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING), document.Error())) {
    std::printf("Fail to load contract.xml fail!\n");
    return;
  }
  TiXmlElement* root = document.FirstChildElement("Root");
  TiXmlElement* products = root != nullptr ? root->FirstChildElement("Products") : nullptr;
  TiXmlElement* product = products != nullptr ? products->FirstChildElement("Product") : nullptr;
  // Starts at the first Product but then steps through every sibling element whatever its name;
  // those lacking one of the three attributes are passed over.
  for (; product != nullptr; product = product->NextSiblingElement()) {
    const char* exchangeId = product->Attribute("ExchangeID");
    const char* productId = product->Attribute("ProductID");
    const char* shortName = product->Attribute("ShortName");
    if (exchangeId == nullptr || productId == nullptr || shortName == nullptr) continue;
    if (!IsListedExchange(exchangeId)) continue;
    // The text is copied, as the attributes die with the document. A repeated key keeps its first
    // name. The map is filled without the lock, so loading must be finished before another thread
    // asks for names.
    m_shortNames.emplace(ShortNameKey(exchangeId, productId, kStoredKeyLength), shortName);
  }
}

// Falls back to the caller's own productId pointer, so that result lives no longer than the
// caller's text and is null for a null product.
const char* InstrumentManager::GetProductShortName(const char* exchangeId, const char* productId) const {
  if (exchangeId == nullptr || productId == nullptr) return productId;
  auto it = m_shortNames.find(ShortNameKey(exchangeId, productId, kLookupKeyLength));
  return it != m_shortNames.end() ? it->second.c_str() : productId;
}

bool InstrumentManager::Clear() {
  std::unique_lock guard(m_catalogueLock);
  for (const auto& [id, instrument] : m_byId) {
    // Tells LinkOptionUnderlyings not to rewrite this object's link, which other threads may be
    // following.
    instrument->m_wasRetained = true;
    // An id kept from an earlier Clear that no load took back keeps its first
    // object: that is the one the program's pointers lead to.
    m_retained.emplace(id, instrument);
  }
  // Empties only the ways to find the instruments; the objects themselves stay in m_owned.
  m_instruments.clear();
  m_byId.clear();
  NextGeneration();
  return m_instruments.empty() && m_byId.empty();
}

void InstrumentManager::Log(int level, const char* format, ...) const {
  if (m_log == nullptr) return;
  va_list args;
  va_start(args, format);
  m_log->print(level, format, args);
  va_end(args);
}
