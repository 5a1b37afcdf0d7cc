#pragma once
// The account-orders pane: along the top the status label and list, 刷新,
// 强撤, 所有行权 and 全撤 (or "无撤单权限" without the force-close right), below
// them the orders grid or, while 所有行权 is checked, the exercise grid; a
// right click on either grid opens its menu.
#include "ReportPaneWidget.h"

class CAccountOrderView;
class CGradientButton;
class QCheckBox;
class QComboBox;
class QLabel;
class ReportGridWidget;

class CAccountOrderViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget; its questions go to this widget's prompt.
  explicit CAccountOrderViewWidget(CAccountOrderView* view, QWidget* parent = nullptr);
  ~CAccountOrderViewWidget() override;

  ReportGridWidget* GetOrdersGridWidget() const { return m_pOrdersGrid; }
  ReportGridWidget* GetExecGridWidget() const { return m_pExecGrid; }
  QComboBox* GetStatusList() const { return m_pStatusList; }
  CGradientButton* GetRefreshButton() const { return m_pRefresh; }
  CGradientButton* GetForceCancelButton() const { return m_pForceCancel; }
  CGradientButton* GetAllCancelButton() const { return m_pAllCancel; }
  QCheckBox* GetExecCheckBox() const { return m_pExecCheck; }
  QLabel* GetNoRightLabel() const { return m_pNoRight; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();
  // The check box and the grid on show follow the view.
  void ShowChecked();

  CAccountOrderView* m_pView;
  QLabel* m_pStatusLabel;
  QComboBox* m_pStatusList;
  CGradientButton* m_pRefresh;
  CGradientButton* m_pForceCancel;
  QCheckBox* m_pExecCheck;
  CGradientButton* m_pAllCancel;
  QLabel* m_pNoRight;
  ReportGridWidget* m_pOrdersGrid;
  ReportGridWidget* m_pExecGrid;
};
