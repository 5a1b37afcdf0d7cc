#pragma once
// The per-trade floating-profit ratio alert dialog (template 251), modeless
// and owned by the positions pane, which makes it on the first alert it
// shows, hands it the whole alert list each time and asks it to drop the row
// of an ended alert. A row holds texts only: 账户, 账户类型, 合约, 买卖,
// 逐笔浮盈占比风险线 (the threshold in percent) and 当前逐笔浮盈占比 (the ratio,
// a signed fraction, times 100), found again by the first four. OK hides it
// and tells the owner's window (UM_ProfitRatioDlgClosed).
//
// The grid (control 100) holds the same rows as text records under six
// fixed columns; box 1205 "是否显示提示" is system setting 16, which the owner
// reads before it shows the dialog.
//
// No Qt: a widget shows the model and is told of each change. The shell may
// make a subclass that brings its widget. User-interface thread.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CKelvoReportControl.h"
#include "FixedColumnGrid.h"
#include "WndHandle.h"

class SystemConfigManager;
struct ProfitRatioRiskItem;

class CProfitRatioAlertDlg {
 public:
  static constexpr int kDialogId = 251;
  // Show commands: shown in its current size and place, shown normally, hidden.
  static constexpr int kShow = 5;
  static constexpr int kShowNormal = 1;
  static constexpr int kHide = 0;
  static constexpr const char* kFundKind = "资金账户";
  static constexpr const char* kOperationKind = "操作账户";
  static constexpr int kGridId = 100;
  static constexpr int kOkButton = 1;
  static constexpr int kShowBox = 1205;
  static constexpr int kShowSetting = 16;
  static constexpr int kButtonStrip = 25;  // pixels below the grid
  static constexpr const char* kOkCaption = "确认";
  static constexpr const char* kShowBoxText = "是否显示提示";
  static constexpr const char* kDragKey = "ProfitRaito";
  // The fixed columns: item index, caption and width; all left and vertically centred.
  static constexpr FixedGridColumn kColumns[] = {
      {0, "账户", 50},    {1, "账户类型", 100},           {2, "合约", 50},
      {3, "买卖", 50},    {4, "逐笔浮盈占比风险线", 120}, {5, "当前逐笔浮盈占比", 120},
  };

  struct Row {
    std::string account;
    std::string kind;
    std::string instrument;
    std::string direction;
    std::string threshold;
    std::string ratio;
    bool operator==(const Row&) const = default;
  };
  using Alerts = std::vector<std::unique_ptr<ProfitRatioRiskItem>>;

  // The settings store is borrowed; without one box 1205 stays unticked and stores nothing.
  explicit CProfitRatioAlertDlg(SystemConfigManager* settings = nullptr) : m_pSettings(settings) {}
  virtual ~CProfitRatioAlertDlg() = default;
  CProfitRatioAlertDlg(const CProfitRatioAlertDlg&) = delete;
  CProfitRatioAlertDlg& operator=(const CProfitRatioAlertDlg&) = delete;

  // ---- what the owner calls ----
  // The window that hears of OK.
  virtual void SetNotifyWindow(WndHandle wnd) { m_notifyWnd = wnd; }
  // Makes the window from template kDialogId as a child of parent, then OnInitDialog.
  virtual void Create(int templateId, WndHandle parent);
  // The grid's settings and columns; box 1205 ticked when setting 16 exists and is not 0.
  void OnInitDialog();
  virtual void SetWindowText(const std::string& title);
  virtual void CenterWindow();
  virtual void ShowWindow(int command);
  // Each alert's row updated, or added when it has none; in list order.
  virtual void SetPositionList(const Alerts& alerts);
  // The first row of the alert goes; none: nothing changes.
  virtual void RemovePositionRow(const ProfitRatioRiskItem& alert);

  // ---- what the user does ----
  // 确认, Enter, Esc or the close box.
  void OnOK();
  // A click on box 1205 after it took its new state: setting 16 updated, or inserted when absent.
  void OnShowBoxClicked(bool ticked);

  // ---- what the widget shows ----
  // Called after each change (null: nobody listens).
  void SetChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }
  WndHandle GetNotifyWindow() const { return m_notifyWnd; }
  bool IsCreated() const { return m_bCreated; }
  WndHandle GetParentWindow() const { return m_parentWnd; }
  const std::string& GetTitle() const { return m_strTitle; }
  bool IsCentred() const { return m_bCentred; }
  bool IsVisible() const { return m_nShowCommand != kHide; }
  int GetShowCommand() const { return m_nShowCommand; }
  const std::vector<Row>& GetRows() const { return m_rows; }
  bool IsShowBoxTicked() const { return m_bShowBox; }
  CKelvoReportControl& GetGrid() { return m_grid; }
  // The row an alert shows, values included.
  static Row RowOf(const ProfitRatioRiskItem& alert);

 private:
  void Changed();
  // A row's account, kind, instrument and direction as one text.
  static void JoinKeys(const char* account, const char* kind, const char* instrument, const char* direction,
                       std::string& key);
  void IndexRows();
  void AddRecord(const Row& row);

  WndHandle m_notifyWnd = 0;
  WndHandle m_parentWnd = 0;
  bool m_bCreated = false;
  std::string m_strTitle;
  bool m_bCentred = false;
  int m_nShowCommand = kHide;
  std::vector<Row> m_rows;
  // The values each row was printed from, so an unchanged one is not printed again.
  struct Printed {
    double threshold;
    double ratio;
  };
  std::vector<Printed> m_printed;
  // Each row by its keys; no two rows have the same.
  std::unordered_map<std::string, size_t> m_rowOf;
  std::string m_key;  // the alert's keys being looked up, kept to spare an allocation each
  std::function<void()> m_changeHandler;
  SystemConfigManager* m_pSettings;
  bool m_bShowBox = false;
  // Record i shows m_rows[i].
  CKelvoReportControl m_grid;
};
