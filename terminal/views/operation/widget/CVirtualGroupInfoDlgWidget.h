#pragma once
// The window of one batch group of operation accounts (分组信息): grid 27
// over the whole client area.
#include "BatchGroupInfoDlgWidget.h"

class CVirtualGroupInfoDlg;

class CVirtualGroupInfoDlgWidget : public BatchGroupInfoDlgWidget {
 public:
  // The model must outlive the widget.
  explicit CVirtualGroupInfoDlgWidget(CVirtualGroupInfoDlg& model);
};
