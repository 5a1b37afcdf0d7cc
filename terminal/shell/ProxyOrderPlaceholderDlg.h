#pragma once
// The proxy-order dialog (184) until the orders' dialog is built: an empty
// modeless window under its caption that keeps the frame's contract, one
// instance that posts UM_DialogClosed to its owner when it closes.
#include <QDialog>

#include "ProxyOrderDialog.h"
#include "WndHandle.h"

class ProxyOrderPlaceholderDlg : public QDialog, public ProxyOrderDialog {
 public:
  explicit ProxyOrderPlaceholderDlg(WndHandle owner);

 protected:
  void done(int result) override;

 private:
  WndHandle m_owner;
};
