#pragma once
// The consistency checks of operation against fund accounts, product by
// product (products in ascending id order): positions instrument by
// instrument, and six money totals. Every difference becomes one notice
// text; true when there was none. The accounts are bucketed by product once,
// so a check walks every account once, not once per product. Texts are GBK.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Kelvo_String.h"

class PositionInfo;
class RealAccountManager;
class VirtualAccountManager;
struct AllAccountSnapshot;

class ConsistencyChecks {
 public:
  using NoticeSink = std::function<void(const std::string& text)>;
  // Position sync mode 2 (byte value): kept in step by direction.
  static constexpr char kSyncByDirection = 2;

  // groups: product id -> name. The operation side comes from the snapshot.
  static bool CheckPositions(const std::map<int, Kelvo_String>& groups, const AllAccountSnapshot& snapshot,
                             const RealAccountManager* funds, char syncMode, const char* timeText,
                             const NoticeSink& sink);
  static bool CheckMoney(const std::map<int, Kelvo_String>& groups, const VirtualAccountManager* operations,
                         const RealAccountManager* funds, const char* timeText, const NoticeSink& sink);

  // One product's positions; the number of notices.
  static int ComparePositions(char syncMode, const char* timeText, const char* product,
                              const std::vector<const PositionInfo*>& operation,
                              const std::vector<const PositionInfo*>& fund, const NoticeSink& sink);
};
