/*
 * Tests single positions against the texts of the selection pane. Matches runs the instrument,
 * product, side, hedge and exchange tests in turn and stops at the first that fails; unset texts
 * are skipped. It reads neither the account fields nor the sort mode, so its callers have to apply
 * those, and MatchText offers a plain exact comparison for such texts.
 */
#include "PositionFilter.h"

#include <cstring>
#include <string>

#include "AsciiText.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "PositionInfo.h"

namespace {

constexpr const char* kAll = "全部";

bool IsUnset(const Kelvo_String& text) { return text.length() == 0 || text == kAll; }

// At most 31 bytes, ASCII letters upper-cased.
std::string UpperCut(const char* text) {
  // strnlen stops after 31 bytes, so a longer text is cut and the read stays within that bound.
  std::string out(text, strnlen(text, 31));
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool MatchesInstrument(const Kelvo_String& filterText, const PositionInfo& position) {
  const char* text = filterText.c_str();
  if (const char* star = std::strchr(text, '*')) {
    // Only a trailing "*" is a pattern; one anywhere else lets nothing through.
    if (star[1] != '\0') return false;
    // "cu24*" becomes "CU24" and is found in "cu2405" once that is upper-cased too. The part may
    // stand anywhere in the id, not just at its start, and a lone "*" leaves an empty part that
    // matches every id.
    const std::string part = UpperCut(std::string(text, static_cast<size_t>(star - text)).c_str());
    return UpperCut(position.InstrumentID).find(part) != std::string::npos;
  }
  // A position without an instrument link counts as a non-option, so "期货" lets it through and "期权"
  // does not.
  const bool isOption = position.Instrument != nullptr && position.Instrument->IsOption();
  if (filterText == "期货") return !isOption;
  if (filterText == "期权") return isOption;
  // Without a star the letter case matters: "CU" does not match "cu2405".
  return std::strstr(position.InstrumentID, text) != nullptr;
}

bool MatchesExchange(const Kelvo_String& filterText, const PositionInfo& position) {
  // With no instrument there is no exchange to compare, and the position stays listed.
  if (position.Instrument == nullptr) return true;
  Kelvo_String shortName;
  GetExchangeShortName(position.Instrument->ExchangeID, shortName);
  // An exchange without a short name (the id comes back as it is) passes.
  if (shortName == position.Instrument->ExchangeID) return true;
  return std::strstr(shortName.c_str(), filterText.c_str()) != nullptr;
}

}  // namespace

PositionFilter::PositionFilter() : accountKind(0), sortMode(0) {}

bool PositionFilter::MatchText(const char* filterText, const char* value) {
  if (filterText == nullptr || filterText[0] == '\0' || std::strcmp(filterText, kAll) == 0) return true;
  return value != nullptr && std::strcmp(filterText, value) == 0;
}

bool PositionFilter::Matches(const PositionInfo& position) const {
  if (!IsUnset(instrument) && !MatchesInstrument(instrument, position)) return false;
  if (!IsUnset(product) && !EqualsIgnoringAsciiCase(product.c_str(), position.ProductID)) return false;
  if (!IsUnset(side)) {
    // A side text other than "买" and "卖" excludes nothing.
    if (side == "买" && position.Direction != '0') return false;
    if (side == "卖" && position.Direction != '1') return false;
  }
  if (!IsUnset(hedge)) {
    // Tests whether the part holds lots, so a position with both speculation and hedge volume
    // passes under either choice.
    if (hedge == "投机" && position.SpecVolume <= 0) return false;
    if (hedge == "套保" && position.HedgeVolume <= 0) return false;
  }
  if (!IsUnset(exchange) && !MatchesExchange(exchange, position)) return false;
  return true;
}
