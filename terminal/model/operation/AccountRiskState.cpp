/*
 * Keeps the risks raised for one account or product group and writes the limit sentences about
 * them. A kind is stored either as a flag indexed by its own number or as a list of instruments
 * indexed by kind minus 3; IsFlagKind and ListOf decide which, and a kind that is neither, such as
 * 15, changes nothing. SetKind also lowers the kinds that the new one replaces, so callers don't
 * clear those first. The sentences read the limits from the linked operation account at the time
 * of the call.
 */
#include "AccountRiskState.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "VirtualAccount.h"

namespace K = AccountRiskKind;

// Kind 15 lies inside the range of m_flags but must stay out of this switch, otherwise None could
// be raised as a risk. A new flag kind has to be added here, or SetKind's callers will find it
// neither in HasKind nor in HasAnyRisk.
bool AccountRiskState::IsFlagKind(int kind) {
  switch (kind) {
    case K::FundMarginCall:
    case K::MarginCall:
    case K::ForceClose:
    case K::TotalMarginLimit:
    case K::TotalVolumeLimit:
    case K::TotalMarginNear:
    case K::TotalVolumeNear:
    case K::MarginCallNear:
    case K::ForceCloseNear:
      return true;
    default:
      return false;
  }
}

// Maps kinds 3 to 10 to slots 0 to 7, so CancelLimit (5) uses m_lists[2]. Other kinds give null,
// which callers test before use.
std::vector<std::string>* AccountRiskState::ListOf(int kind) { return IsListKind(kind) ? &m_lists[kind - 3] : nullptr; }
const std::vector<std::string>* AccountRiskState::ListOf(int kind) const {
  return IsListKind(kind) ? &m_lists[kind - 3] : nullptr;
}

namespace {

// Takes out one entry at most; a null or unlisted instrument leaves the list as it was.
void RemoveFirst(std::vector<std::string>& list, const char* instrument) {
  if (instrument == nullptr) return;
  auto found = std::find(list.begin(), list.end(), instrument);
  if (found != list.end()) list.erase(found);
}

}  // namespace

void AccountRiskState::SetKind(int kind, const char* instrument) {
  auto on = [this](int k) { m_flags[k] = 1; };
  auto off = [this](std::initializer_list<int> kinds) {
    for (int k : kinds) m_flags[k] = 0;
  };
  switch (kind) {
    // The three margin states of an account exclude each other: raising one lowers the other two.
    // The near flags fall only with their own limit, so FundMarginCall leaves them standing.
    case K::FundMarginCall:
      on(kind), off({K::MarginCall, K::ForceClose});
      return;
    case K::MarginCall:
      on(kind), off({K::FundMarginCall, K::ForceClose, K::MarginCallNear});
      return;
    case K::ForceClose:
      on(kind), off({K::FundMarginCall, K::MarginCall, K::ForceCloseNear});
      return;
    // Works in the other direction too: an account that drops back from the line to its near zone
    // loses the reached flag here, without a ClearKind.
    case K::MarginCallNear:
      on(kind), off({K::MarginCall});
      return;
    case K::ForceCloseNear:
      on(kind), off({K::ForceClose});
      return;
    case K::TotalMarginLimit:
      on(kind), off({K::TotalMarginNear});
      return;
    case K::TotalMarginNear:
      on(kind), off({K::TotalMarginLimit});
      return;
    case K::TotalVolumeLimit:
      on(kind), off({K::TotalVolumeNear});
      return;
    case K::TotalVolumeNear:
      on(kind), off({K::TotalVolumeLimit});
      return;
    default:
      break;
  }
  std::vector<std::string>* list = ListOf(kind);
  if (list == nullptr || instrument == nullptr) return;
  // A reached limit of an operation account replaces its near warning.
  if (GetAccountType() == 2) {
    // The near lists are kinds 8 to 10, so ListOf cannot return null here.
    if (kind == K::PositionAmountLimit) RemoveFirst(*ListOf(K::PositionMarginNear), instrument);
    if (kind == K::PositionVolumeLimit) RemoveFirst(*ListOf(K::PositionVolumeNear), instrument);
    if (kind == K::CancelLimit) RemoveFirst(*ListOf(K::CancelNear), instrument);
  }
  // There is no test for an instrument already listed: raising it twice stores it twice, and one
  // ClearKind then takes out one entry. Callers can ask HasKind first.
  list->push_back(instrument);
}

void AccountRiskState::ClearKind(int kind, const char* instrument) {
  switch (kind) {
    case K::MarginCall:
      // Clearing the reached kind ends its near warning as well, while clearing the near kind goes
      // through IsFlagKind below and lowers just that flag.
      m_flags[K::MarginCall] = m_flags[K::MarginCallNear] = 0;
      return;
    case K::ForceClose:
      m_flags[K::ForceClose] = m_flags[K::ForceCloseNear] = 0;
      return;
    default:
      break;
  }
  if (IsFlagKind(kind)) {
    m_flags[kind] = 0;
    return;
  }
  if (std::vector<std::string>* list = ListOf(kind)) RemoveFirst(*list, instrument);
}

// The instrument is ignored for flag kinds. Kind 15 and numbers out of range end at the null list
// and give false.
bool AccountRiskState::HasKind(int kind, const char* instrument) const {
  if (IsFlagKind(kind)) return m_flags[kind] != 0;
  const std::vector<std::string>* list = ListOf(kind);
  if (list == nullptr) return false;
  if (instrument == nullptr) return !list->empty();
  return std::find(list->begin(), list->end(), instrument) != list->end();
}

bool AccountRiskState::HasAnyRisk() const {
  for (int kind = 0; kind < K::Count; ++kind)
    if (IsFlagKind(kind) && m_flags[kind] != 0) return true;
  for (const auto& list : m_lists)
    if (!list.empty()) return true;
  return false;
}

int AccountRiskState::GetAccountType() const {
  // The fund account is tested first, so it decides the type if both links are set;
  // AccountRiskStateList picks its key in the same order.
  if (realAccount != nullptr) return 1;
  if (virtualAccount != nullptr) return 2;
  return 0;
}

int AccountRiskState::AppendInstrumentList(int kind, std::string& text) const {
  const std::vector<std::string>* list = ListOf(kind);
  if (list == nullptr) return 0;
  for (const std::string& id : *list) {
    text += id;
    text += "  ";
  }
  return static_cast<int>(list->size());
}

namespace {

template <class... Args>
void AppendFormat(std::string& text, const char* format, Args... args) {
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof(buffer), format, args...);
  // snprintf returns the length the full text would have had, so the count is capped at the 159
  // characters the buffer can hold beside its terminator.
  if (n > 0) text.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
}

// A sum as "%.2lf" writes it in the C locale, at a fraction of printf's cost:
// the accounts-at-risk pane writes one into each row of a push.
void AppendAmount(std::string& text, double value) {
  char buffer[400];  // the widest double in fixed notation
  // The largest double has 309 digits before the point; with sign, point and two decimals that is
  // 313 characters, within the buffer. to_chars writes no terminator, so the text is appended up
  // to end.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
  if (error == std::errc()) text.append(buffer, end);
}

}  // namespace

void AccountRiskState::AppendMarginLimitText(std::string& text) const {
  if (virtualAccount == nullptr) return;
  text += " 账户持仓保证金总限制为 ";
  AppendAmount(text, virtualAccount->positionBalance);
}

void AccountRiskState::AppendMarginNearText(std::string& text) const {
  if (virtualAccount == nullptr) return;
  text += " 持仓保证金总限制为 ";
  AppendAmount(text, virtualAccount->positionBalance);
  text += ", 当前保证金为 ";
  AppendAmount(text, virtualAccount->margin);
}

void AccountRiskState::AppendVolumeLimitText(std::string& text) const {
  if (virtualAccount == nullptr) return;
  AppendFormat(text, " 账户持仓总量限制为%d手", virtualAccount->positionVolume);
}

void AccountRiskState::AppendVolumeNearText(std::string& text) const {
  if (virtualAccount == nullptr) return;
  // The current volume is the sum over the account's product limit records, the same figure that
  // IsVolumeLimitNear compares, so the sentence agrees with the test.
  AppendFormat(text, " 持仓总量限制为%d手, 当前持仓总量为%d手", virtualAccount->positionVolume,
               virtualAccount->GetLimitedVolume());
}
