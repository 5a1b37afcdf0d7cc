#pragma once
// One raised or cleared risk of an account, for the accounts-at-risk pane
// (messages 1066 and 1068, or a direct call from an account pane). The sender
// zero-fills it before filling it; the pane frees it once applied, whatever
// the outcome.
#include <cstdint>

struct AccountRiskEvent {
  // The RealAccount or VirtualAccount of the user-interface thread concerned;
  // null from the risk engine, which cannot name one. Borrowed.
  void* Account;
  int32_t Kind;         // risk kind 0 to 17
  int32_t AccountType;  // 1 fund account, 2 operation account
  // The whole instrument (or product) id, never cut, so that two options of
  // one series stay apart; empty for the account-wide kinds.
  char InstrumentID[31];
  char AccountID[50];  // the operation account's id, filled by the risk engine
};
