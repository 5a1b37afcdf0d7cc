#pragma once
// The accounts-at-risk list of the application: the rows the accounts-at-risk
// view shows. Its rows come with that view; start-up makes the list and
// shutdown clears and deletes it.
class AccountRiskStateList {
 public:
  AccountRiskStateList() = default;
  virtual ~AccountRiskStateList() = default;
  AccountRiskStateList(const AccountRiskStateList&) = delete;
  AccountRiskStateList& operator=(const AccountRiskStateList&) = delete;

  void Clear() {}
};
