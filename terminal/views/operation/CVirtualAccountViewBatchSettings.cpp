/*
 * Passes the batch monitoring settings command to the main frame, if any.
 */
#include "CVirtualAccountView.h"
#include "MainFrameServices.h"

void CVirtualAccountView::RunBatchGroupSettingsDialog() {
  if (m_ctx.frame != nullptr) m_ctx.frame->RunBatchGroupSettingsDlg(0);
}
