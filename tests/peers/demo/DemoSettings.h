#pragma once
// The demo's settings in an installation's config.dat: the per-trade
// floating-loss threshold (system setting 15, the text kDemoProfitRatioPercent)
// and the pop-up of its alerts turned on (setting 16 = 1). Each row is
// updated, or inserted where the file has none; the other settings stay.
#include <string>

class KelvoDB;

namespace demodesk {

constexpr int kProfitRatioSetting = 15;
constexpr int kProfitRatioDialogSetting = 16;

// False, with the engine's reason in error, when a row could not be written.
bool WriteDemoSettings(KelvoDB& db, std::string* error);

}  // namespace demodesk
