/*
 * Passes the request for the batch-group settings dialog on to the main frame; without a frame
 * nothing happens.
 */
#include "CRealAccountView.h"
#include "MainFrameServices.h"

void CRealAccountView::RunBatchGroupSettingsDialog() {
  if (m_ctx.frame != nullptr) m_ctx.frame->RunBatchGroupSettingsDlg(1);
}
