#include "CVirtualGroupInfoDlgWidget.h"

#include "CVirtualGroupInfoDlg.h"

namespace {

// The window's 177 dialog units in the pixels of its 9-point font.
constexpr int kHeight = 288;

}  // namespace

CVirtualGroupInfoDlgWidget::CVirtualGroupInfoDlgWidget(CVirtualGroupInfoDlg& model)
    : BatchGroupInfoDlgWidget(model, kHeight, false) {}
