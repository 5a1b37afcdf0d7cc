/*
 * Turns presets and the user's input into a ClosePositionField and queues it. OnInitDialog fills
 * the boxes and radio buttons, and the handlers then keep one radio of each group checked.
 * Choosing or typing a known instrument resets the close type through ApplyInstrument.
 * OnOrderButton validates the state, lets BuildRecord translate it into field codes and passes its
 * own window handle along with the request. Refusals come back to that handle through
 * OnWndMessage.
 */
#include "CForceCloseDlg.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "CloseOrderQueue.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "Kelvo_String.h"
#include "PositionCloseRequest.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

constexpr int kSettingCheckFrozen = 20;

// The leading digits, held to the range of an int.
int LeadingInt(const std::string& text) {
  // "12a" gives 12 and text without leading digits gives 0, which OnOrderButton refuses as a
  // volume. strtol stops at the limits of long; the next line does the same for int where long is
  // wider.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

}  // namespace

CForceCloseDlg::CForceCloseDlg(const Services& services, KelvoPrompt& prompt)
    : m_services(services), m_prompt(prompt) {}

void CForceCloseDlg::Changed() {
  if (m_changed) m_changed();
}

void CForceCloseDlg::Show(const char* text) { m_prompt.Information(text, ""); }

void CForceCloseDlg::OnInitDialog() {
  m_accountList.ResetContent();
  if (m_services.accounts != nullptr)
    for (const auto& entry : m_services.accounts->GetAccounts()) m_accountList.AddString(entry.first);
  // An empty preset leaves the text as it is, here and for the instrument below.
  if (!m_presets.accountId.empty()) m_strAccountText = m_presets.accountId;

  m_instrumentList.ResetContent();
  if (InstrumentManager* store = m_services.instruments) {
    for (int i = 0; i < store->GetCount(); ++i) {
      const InstrumentInfo* instrument = store->GetAt(i);
      if (instrument == nullptr || instrument->IsTrading == 0) continue;
      // Class '7' is only kept out of the list. Its id can still be typed, so OnOrderButton tests
      // the class again.
      if (instrument->ProductClass == '9' || instrument->ProductClass == '7') continue;
      m_instrumentList.AddString(instrument->InstrumentID);
    }
  }
  if (!m_presets.instrumentId.empty()) m_strInstrumentText = m_presets.instrumentId;

  // The preset runs opposite to the direction sent: '1' checks CloseShort, which BuildRecord
  // writes as '0'. Any other value checks CloseLong, written as '1'.
  const bool closeShort = m_presets.direction == '1';
  m_checked[CloseLong] = !closeShort;
  m_checked[CloseShort] = closeShort;

  // The three tests exclude each other, so exactly one close type is checked; any offset but '3'
  // and '4' means Close.
  m_checked[Close] = m_presets.offset != '3' && m_presets.offset != '4';
  m_checked[CloseToday] = m_presets.offset == '3';
  m_checked[CloseYesterday] = m_presets.offset == '4';
  if (m_presets.offset == '1') m_enabled[CloseToday] = m_enabled[CloseYesterday] = false;

  m_strVolume = m_presets.volume > 0 ? std::to_string(m_presets.volume) : "1";
  // Only '1' selects entry 0; everything else selects entry 1. BuildRecord writes these back as
  // '1' and '3'.
  m_nHedgeSel = m_presets.hedge == '1' ? 0 : 1;
  Changed();
}

void CForceCloseDlg::OnRadioClicked(Radio radio) {
  if (!m_enabled[radio]) return;
  m_checked[radio] = true;
  // Direction and close type are separate groups, so a click in one leaves the other alone.
  if (radio == CloseLong || radio == CloseShort) {
    m_checked[radio == CloseLong ? CloseShort : CloseLong] = false;
  } else {
    for (Radio other : {Close, CloseToday, CloseYesterday})
      if (other != radio) m_checked[other] = false;
  }
  Changed();
}

void CForceCloseDlg::OnInstrumentSelChange(int index) {
  // A picked item is the box's text from now on.
  if (index >= 0) m_strInstrumentText = m_instrumentList.GetText(index);
  ApplyInstrument(m_strInstrumentText);
}

void CForceCloseDlg::OnInstrumentEditChange(const std::string& text) {
  m_strInstrumentText = text;
  ApplyInstrument(text);
}

void CForceCloseDlg::ApplyInstrument(const std::string& text) {
  const InstrumentInfo* instrument =
      m_services.instruments != nullptr ? m_services.instruments->FindInstrument(text.c_str()) : nullptr;
  // Text that names no instrument, such as a half-typed id, leaves the radio buttons as they were.
  if (instrument == nullptr) return;
  const bool split = SplitsClosesIgnoringCase(instrument->ExchangeID);
  m_enabled[CloseToday] = m_enabled[CloseYesterday] = split;
  // The type falls back to Close on each known instrument, so a today or yesterday choice cannot
  // stay checked on a button that has just been disabled.
  m_checked[CloseToday] = m_checked[CloseYesterday] = false;
  m_checked[Close] = true;
  Changed();
}

int CForceCloseDlg::OnVolumeDeltaPos(int delta) {
  // The stored text holds digits only, so the value is not negative before the step. From "0",
  // delta 1 gives -1, which is raised to 0; at INT_MAX the step up is skipped to avoid overflow.
  int volume = LeadingInt(m_strVolume);
  if (delta == 1)
    --volume;
  else if (delta == -1 && volume < INT_MAX)
    ++volume;
  if (volume < 0) volume = 0;
  m_strVolume = std::to_string(volume);
  Changed();
  return 0;
}

bool CForceCloseDlg::IsPriceText(const std::string& text) {
  bool point = false;
  for (char c : text) {
    // Only the first point passes: "1.5" is accepted, "1.5.2" is not. Empty text and a lone "."
    // pass too, and BuildRecord reads both as 0.
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

bool CForceCloseDlg::IsVolumeText(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool CForceCloseDlg::SetPriceText(const std::string& text) {
  if (!IsPriceText(text)) return false;
  m_strPrice = text;
  return true;
}

bool CForceCloseDlg::SetVolumeText(const std::string& text) {
  if (!IsVolumeText(text)) return false;
  m_strVolume = text;
  return true;
}

ClosePositionField CForceCloseDlg::BuildRecord() const {
  ClosePositionField record;
  // Clears the whole record first, so fields not set below go out as zero.
  std::memset(&record, 0, sizeof record);
  CopyText(record.AccountID, m_strAccountText.c_str());
  CopyText(record.InstrumentID, m_strInstrumentText.c_str());
  record.Direction = m_checked[CloseLong] ? '1' : '0';
  record.Volume = LeadingInt(m_strVolume);
  record.Price = std::atof(m_strPrice.c_str());
  // The checks run in order and '4' is what remains, which relies on one type of the group being
  // checked.
  record.CombOffsetFlag = m_checked[Close] ? '1' : (m_checked[CloseToday] ? '3' : '4');
  record.HedgeFlag = m_nHedgeSel == 0 ? '1' : '3';
  return record;
}

void CForceCloseDlg::OnOrderButton() {
  if (m_services.log != nullptr) m_services.log->Trace(3, "<App> Close Insert");
  // The checks run from account to instrument, class and volume, and the first failure shows its
  // text and ends the attempt, so nothing is queued.
  if (m_services.accounts == nullptr || m_services.accounts->GetVirtualAccount(m_strAccountText.c_str()) == nullptr)
    return Show(kNoAccountText);
  const InstrumentInfo* instrument = m_services.instruments != nullptr
                                         ? m_services.instruments->FindInstrument(m_strInstrumentText.c_str())
                                         : nullptr;
  if (instrument == nullptr) return Show(kBadInstrumentText);
  if (instrument->ProductClass == '7') return Show(kTasText);
  const SystemConfigItem* frozen =
      m_services.systemConfig != nullptr ? m_services.systemConfig->GetConfig(kSettingCheckFrozen) : nullptr;
  // The frozen check is requested only when the setting exists and equals 1; a missing store or
  // setting gives mode 0.
  const int mode = frozen != nullptr && frozen->value == 1 ? CloseOrderQueue::kCheckFrozen : 0;
  const ClosePositionField record = BuildRecord();
  // The volume is tested on the built record, so the number checked is the very one that is sent.
  if (record.Volume <= 0) return Show(kBadVolumeText);
  if (m_services.queue != nullptr) m_services.queue->CloseOrderToQueue(record, mode, GetHandle());
}

void CForceCloseDlg::OnWndMessage(WndMessage& message) {
  // Other messages leave before Take, so their records are not touched.
  if (message.message != UM_CloseOrderRefused) return;
  // The engine's heap text, freed when it goes out of scope.
  std::unique_ptr<Kelvo_String> text = message.record.Take<Kelvo_String>();
  if (text != nullptr) Show(text->c_str());
}
