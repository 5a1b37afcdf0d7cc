#pragma once
// The dialog of one batch group of fund accounts (分组信息): grid 28 over the
// whole client area. Enter closes it too, so the group's tab comes back.
#include "BatchGroupInfoDlgWidget.h"

class CRealGroupInfoDlg;

class CRealGroupInfoDlgWidget : public BatchGroupInfoDlgWidget {
 public:
  // The model must outlive the widget.
  explicit CRealGroupInfoDlgWidget(CRealGroupInfoDlg& model);
};
