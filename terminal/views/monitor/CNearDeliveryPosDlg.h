#pragma once
// Dialog 300: the fund accounts' positions whose instrument expires within 30
// trading days and whose speculation or hedge part is not a whole number of
// the product's delivery unit, one row per such part. The frame makes it once
// and fills it anew at each opening; an automatic opening offers 不再提示
// (box 101, system setting 24) in a strip below the grid, an opening on
// request does not. Enter does nothing; Esc and the close box hide it.
//
// No Qt: a widget shows the grid, the strip and the box and is told of each
// change. User-interface thread; the positions are the user-interface store's.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "CKelvoReportControl.h"
#include "FixedColumnGrid.h"
#include "LogFont.h"
#include "NearDeliveryDialog.h"

class Kelvo_Log;
class PositionInfo;
class PublicData;
class RealAccount;
class RealAccountManager;
class SystemConfigManager;
class TradingCalendar;

class CNearDeliveryPosDlg : public NearDeliveryDialog {
 public:
  static constexpr int kDialogId = 300;
  static constexpr int kGridId = 100;
  static constexpr int kCheckBox = 101;
  static constexpr int kPromptSetting = 24;
  static constexpr int kMaxTradingDays = 30;
  static constexpr int kStripHeight = 30;
  static constexpr int32_t kBackColor = 0xFAFAFA;
  static constexpr int32_t kBuyColor = 0x0000FF;
  static constexpr int32_t kSellColor = 0x008000;
  static constexpr int kBuyAlignment = 4;   // left, vertically centred
  static constexpr int kSellAlignment = 6;  // right, vertically centred
  static constexpr int kPixelsPerInch = 96;
  static constexpr const char* kTitle = "临近交割月费交割单位整数倍持仓";
  static constexpr const char* kCheckText = "不再提示";
  static constexpr const char* kNoInstrumentLog = "<error> no find instrument [%s]";
  // The fixed columns: item index, caption and width; all left and vertically centred.
  static constexpr FixedGridColumn kColumns[] = {
      {0, "资金账户", 100}, {1, "合约", 100}, {2, "投机/套保", 80}, {3, "交易所", 90},
      {4, "方向", 60},     {5, "数量", 60},  {6, "距交割月剩余交易日", 160}, {7, "交割月持仓倍数", 150},
  };

  // All borrowed; deliveryUnits reads the frame's map product id -> unit at each fill.
  struct Services {
    RealAccountManager* fundAccounts = nullptr;
    PublicData* publicData = nullptr;
    TradingCalendar* calendar = nullptr;
    SystemConfigManager* systemConfig = nullptr;
    Kelvo_Log* log = nullptr;
    std::function<const std::map<std::string, int32_t>&()> deliveryUnits;
  };

  explicit CNearDeliveryPosDlg(const Services& services);
  CNearDeliveryPosDlg(const CNearDeliveryPosDlg&) = delete;
  CNearDeliveryPosDlg& operator=(const CNearDeliveryPosDlg&) = delete;

  // Making the window: OnInitDialog, once.
  void Create();
  void OnInitDialog();

  // NearDeliveryDialog.
  void SetOpenedOnRequest(bool onRequest) override { m_bOpenedOnRequest = onRequest; }
  int FillPositions() override;
  bool IsVisible() const override { return m_bVisible; }
  void CentreAndShow() override;
  void LayoutButtons() override;

  // What the user does: a click on 不再提示; Enter; Esc or the close box.
  void OnCheckBoxClicked();
  void OnOK() {}
  void OnCancel();

  // ---- what the widget shows ----
  void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
  bool IsOpenedOnRequest() const { return m_bOpenedOnRequest; }
  bool IsCreated() const { return m_bCreated; }
  int GetStripHeight() const { return m_nStrip; }
  bool IsCheckBoxVisible() const { return m_bCheckBoxVisible; }
  bool IsCheckBoxTicked() const { return m_bCheckBoxTicked; }
  bool IsCentred() const { return m_bCentred; }
  const LogFont& GetHeaderFont() const { return m_headerFont; }
  CKelvoReportControl& GetGrid() { return m_grid; }

 private:
  // 30, or 0 when setting 24 is 0 or the dialog was opened on request.
  int StripHeight() const;
  void AddRow(const RealAccount& account, const PositionInfo& position, bool hedge, int days, int unit);
  void Changed();

  Services m_services;
  bool m_bOpenedOnRequest = false;
  bool m_bCreated = false;
  bool m_bVisible = false;
  bool m_bCentred = false;
  int m_nStrip = kStripHeight;
  bool m_bCheckBoxVisible = false;
  bool m_bCheckBoxTicked = false;
  LogFont m_headerFont;
  CKelvoReportControl m_grid;
  std::function<void()> m_changed;
};
