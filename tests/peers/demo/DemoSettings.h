#pragma once
// The demo's settings in an installation's config.dat: the per-trade
// floating-loss threshold (system setting 15, the text kDemoProfitRatioPercent)
// and the pop-up of its alerts turned on (setting 16 = 1). Each row is
// updated, or inserted where the file has none; the other settings stay.
#include <string>
#include <vector>

class KelvoDB;

namespace demodesk {

constexpr int kProfitRatioSetting = 15;
constexpr int kProfitRatioDialogSetting = 16;

// False, with the engine's reason in error, when a row could not be written.
bool WriteDemoSettings(KelvoDB& db, std::string* error);

// The group of the demo's watched accounts among the operation-account batch groups.
constexpr const char* kWatchedGroup = "重点关注";
// The demo's operation-account batch groups into table BatchAccount when it
// holds none (broker "-"): one per account group of the book's operation
// accounts with its members, in the book's order, and kWatchedGroup with the
// accounts that cross their force-close line. A table with rows stays as it
// is. False, with the reason in error, when a statement failed (nothing is kept).
bool WriteDemoBatchGroups(KelvoDB& db, const std::string& book, const std::vector<std::string>& crossing,
                          std::string* error);

// The demo's two fund-account batch groups into table BatchRealAccount when
// it holds none: the book's first fund-account group with its members, and
// kWatchedGroup with the watched fund accounts (each once, with its broker).
// The same rules as above.
bool WriteDemoFundBatchGroups(KelvoDB& db, const std::string& book, const std::vector<std::string>& watched,
                              std::string* error);

}  // namespace demodesk
