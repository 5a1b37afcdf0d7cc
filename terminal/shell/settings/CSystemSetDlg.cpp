/*
 * Moves the system settings between the store and the page's state, and spreads them to the
 * running program on apply. OnInitDialog must run first, as it fills the ticks, the two choices
 * and the lock minutes; setters then change only this state. Apply writes the rows inside one
 * transaction, with the reloads of the frame and the views placed between the writes. A view the
 * frame does not have is skipped.
 */
#include "CSystemSetDlg.h"

#include <cctype>
#include <cstdlib>

#include "AccountInfoViewSettings.h"
#include "ConfigTransaction.h"
#include "KelvoPrompt.h"
#include "PublicData.h"
#include "RealAccountViewSettings.h"
#include "RealGroupViewSettings.h"
#include "RiskTrialViewSettings.h"
#include "SettingsHost.h"
#include "SettingsStore.h"
#include "SystemConfigManager.h"
#include "VirtualAccountViewSettings.h"

namespace {
// These numbers are the keys of the settings in the store. CSystemSetDlgWidget compares with a
// literal 18 for the trade value plan, so a change here must be made there too.
constexpr int kTopmost = 0, kAutoUpdate = 1, kFlash = 2, kFrozen = 4, kRiskDegree = 5, kMoneyUnit = 7;
constexpr int kCheckAutoClose = 12, kGroupPage = 13, kProfitShareTip = 16, kTradeValuePlan = 18;
constexpr int kLockMinutes = 19, kFrozenForceClose = 20, kHideClearAll = 21, kNearDelivery = 23, kNearDeliveryLots = 24;
}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<CSystemSetDlg::CheckBox>& CSystemSetDlg::CheckBoxes() {
  static const std::vector<CheckBox> boxes = {
      {1039, kTopmost, "前端显示"},
      {1041, kAutoUpdate, "自动升级"},
      {1102, kFrozen, "冻结不计入风险度"},
      {1192, kCheckAutoClose, "报单审核完审核框自动关闭"},
      {1195, kGroupPage, "分组分页模式显示"},
      {1197, kFlash, "出现风险或消息时，闪动任务栏图标"},
      {1205, kProfitShareTip, "逐笔浮盈权益占比提示是否显示"},
      {1217, kTradeValuePlan, "交易市值风控方案是否开启"},
      {1219, kFrozenForceClose, "强平时是否判断冻结持仓"},
      {1224, kHideClearAll, "是否隐藏全部清仓按钮"},
      {1231, kNearDelivery, "临近交割月持仓是否主动提醒"},
      {1232, kNearDeliveryLots, "临近交割月非交割单位整数倍持仓提醒"},
  };
  return boxes;
}

const std::vector<const char*>& CSystemSetDlg::RiskDegreeItems() {
  static const std::vector<const char*> items = {"动态权益/保证金", "保证金/动态权益"};
  return items;
}

const std::vector<const char*>& CSystemSetDlg::MoneyUnitItems() {
  static const std::vector<const char*> items = {"默认", "千", "万"};
  return items;
}

CSystemSetDlg::CSystemSetDlg(SettingsHost& host) : m_host(host) {}

void CSystemSetDlg::OnInitDialog() {
  const SystemConfigManager& store = *m_host.GetSystemConfig();
  m_bGroupPlatform = m_host.GetPublicData()->IsGroupPlatform();
  for (const CheckBox& box : CheckBoxes()) {
    const SystemConfigItem* item = store.GetConfig(box.settingId);
    // A setting missing from the store is off, and a nonzero value is on, apart from the three
    // settings below.
    bool checked = item != nullptr && item->value != 0;
    // Flashing is on when nothing is stored, and otherwise only for exactly 1: a stored 2 would
    // tick the topmost box but not this one.
    if (box.settingId == kFlash) checked = item == nullptr || item->value == 1;
    if (box.settingId == kNearDelivery || box.settingId == kNearDeliveryLots)
      checked = item == nullptr || item->value == 1;
    m_checked[box.settingId] = checked;
  }
  const SystemConfigItem* degree = store.GetConfig(kRiskDegree);
  // The two choices are stored as the index of their item, so the order of the items must not
  // change. Without a stored row the second formula and the default unit are selected.
  m_nRiskDegree = degree != nullptr ? degree->value : 1;
  const SystemConfigItem* unit = store.GetConfig(kMoneyUnit);
  m_nMoneyUnit = unit != nullptr ? unit->value : 0;
  const SystemConfigItem* lock = store.GetConfig(kLockMinutes);
  // Zero minutes is shown as an empty edit; Apply turns the empty text back into 0.
  SetLockMinutesText(lock != nullptr && lock->value != 0 ? std::to_string(lock->value) : std::string());
}

bool CSystemSetDlg::IsChecked(int settingId) const {
  const auto found = m_checked.find(settingId);
  return found != m_checked.end() && found->second;
}

void CSystemSetDlg::SetChecked(int settingId, bool checked) { m_checked[settingId] = checked; }

bool CSystemSetDlg::IsBoxShown(int settingId) const {
  // Hiding a box leaves its tick in m_checked, so Apply still stores that setting with the value
  // it was read with.
  return !(m_bGroupPlatform && (settingId == kCheckAutoClose || settingId == kTradeValuePlan));
}

void CSystemSetDlg::SetLockMinutesText(const std::string& text) {
  std::string digits;
  // "12a3" becomes "123", and "1234567" is cut to "123456". The cast is needed because isdigit is
  // undefined for negative char values, which GBK bytes can be.
  for (const char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < kLockMinutesLimit) digits.push_back(c);
  m_strLockMinutes = digits;
}

void CSystemSetDlg::OnTradeValuePlanToggled(bool checked) {
  m_checked[kTradeValuePlan] = checked;
  // Only ticking brings up the restart notice; the setting itself is not stored until Apply.
  if (checked)
    m_host.GetPrompt()->Information("开启交易市值风控方案可能会影响运行速率,如需开启,重启软件方可生效!", "");
}

bool CSystemSetDlg::Apply() {
  SystemConfigManager& store = *m_host.GetSystemConfig();
  VirtualAccountViewSettings* operation = m_host.GetVirtualAccountView();
  RealAccountViewSettings* fund = m_host.GetRealAccountView();
  RealGroupViewSettings* group = m_host.GetRealGroupView();
  // The fifteen rows go in together; the values stay in the store either way,
  // so the program runs on what the user chose.
  ConfigTransaction transaction(m_host.GetConfigDB());
  bool stored = transaction.GetBeginResult() == 0;
  // StoreSetting stands before && so that it runs even after an earlier failure: every value must
  // reach the store, while one failed write is enough to keep stored false.
  auto store01 = [&](int id) { stored = StoreSetting(store, id, IsChecked(id) ? 1 : 0) && stored; };

  store01(kTopmost);
  m_host.SetTopmost(IsChecked(kTopmost));
  for (const int id : {kAutoUpdate, kFrozen, kCheckAutoClose, kGroupPage}) store01(id);
  // The frozen and paging settings were stored just above, ahead of these reloads.
  if (operation != nullptr) {
    operation->LoadFrozenRiskOption();
    operation->LoadGroupPageMode();
  }
  if (fund != nullptr) {
    fund->LoadFrozenRiskOption();
    fund->LoadGroupPageMode();
  }
  if (group != nullptr) group->LoadRiskDegreeOption();
  if (RiskTrialViewSettings* trial = m_host.GetRiskTrialView()) trial->LoadExcludeFrozen();

  stored = StoreSetting(store, kRiskDegree, m_nRiskDegree) && stored;
  if (fund != nullptr) fund->LoadRiskDegreeFormula();
  stored = StoreSetting(store, kMoneyUnit, m_nMoneyUnit) && stored;
  for (const int id : {kFlash, kProfitShareTip, kTradeValuePlan, kFrozenForceClose}) store01(id);
  store01(kHideClearAll);
  const bool showClearAll = !IsChecked(kHideClearAll);
  // Empty text gives 0, and six digits give at most 999999, which fits an int.
  stored = StoreSetting(store, kLockMinutes, std::atoi(m_strLockMinutes.c_str())) && stored;

  // By now the money unit is in the store; each view loads it before its rows or columns are
  // refreshed.
  if (operation != nullptr) {
    operation->LoadMoneyUnit();
    operation->ReloadRows();
  }
  if (fund != nullptr) fund->ReloadRows();
  if (group != nullptr) {
    group->LoadAmountUnit();
    group->RescaleAmountColumns();
  }
  m_host.LoadFlashOption();
  m_host.LoadAutoLockMinutes();
  if (AccountInfoViewSettings* info = m_host.GetAccountInfoView()) info->ShowClearAllButton(showClearAll);

  for (const int id : {kNearDelivery, kNearDeliveryLots}) store01(id);

  // Only a successful commit counts as stored. A failed begin or a failed write leads to the
  // rollback, though the frame and the views have already been reloaded.
  if (stored)
    stored = transaction.Commit() == 0;
  else
    transaction.Rollback();
  m_host.GetPrompt()->Information(stored ? "完成" : kSaveFailedText, "");
  return stored;
}
