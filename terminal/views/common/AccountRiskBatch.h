#pragma once
// Opens a batch of the accounts-at-risk view for as long as it lives, so that
// a push that hands over the risks of thousands of accounts repopulates that
// view once. Without a receiver (none registered with the frame) it does
// nothing. User-interface thread only.
#include "AccountRiskReceiver.h"
#include "MainFrameServices.h"

class AccountRiskBatch {
 public:
  // The receiver is borrowed and must outlive the batch; null: nothing.
  explicit AccountRiskBatch(AccountRiskReceiver* receiver) : m_pReceiver(receiver) {
    if (m_pReceiver != nullptr) m_pReceiver->BeginBatch();
  }
  // The receiver registered with the frame, if any (the frame may be null).
  explicit AccountRiskBatch(const MainFrameServices* frame)
      : AccountRiskBatch(frame != nullptr ? frame->GetAccountRiskReceiver() : nullptr) {}
  ~AccountRiskBatch() {
    if (m_pReceiver != nullptr) m_pReceiver->EndBatch();
  }
  AccountRiskBatch(const AccountRiskBatch&) = delete;
  AccountRiskBatch& operator=(const AccountRiskBatch&) = delete;

 private:
  AccountRiskReceiver* m_pReceiver;
};
