#include "CRealGroupInfoDlgWidget.h"

#include "CRealGroupInfoDlg.h"

namespace {

// The dialog's 175 dialog units in the pixels of its 9-point font.
constexpr int kHeight = 284;

}  // namespace

CRealGroupInfoDlgWidget::CRealGroupInfoDlgWidget(CRealGroupInfoDlg& model)
    : BatchGroupInfoDlgWidget(model, kHeight, true) {}
