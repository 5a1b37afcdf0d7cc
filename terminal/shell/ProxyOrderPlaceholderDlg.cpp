/*
 * Shows an empty captioned window and, after Qt has finished closing it, posts the close message
 * to the owner given at construction.
 */
#include "ProxyOrderPlaceholderDlg.h"

#include "GbkText.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"

ProxyOrderPlaceholderDlg::ProxyOrderPlaceholderDlg(WndHandle owner) : m_owner(owner) {
  setObjectName("184");
  setWindowTitle(FromGbk("第三方报单"));
  resize(400, 300);
}

void ProxyOrderPlaceholderDlg::done(int result) {
  QDialog::done(result);
  // The frame deletes the dialog when this arrives.
  PostWndMessage(m_owner, UM_DialogClosed, 0, 0);
}
