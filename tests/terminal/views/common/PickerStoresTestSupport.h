#pragma once
// Account stores for the account-pair pickers, with group links and groups
// set as the start-up query sets them.
#include <cstring>
#include <vector>

#include "CAccountPairSelectDlg.h"
#include "KVMonitorAccountRecords.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

// Fund accounts F1 (groups 1 and 2), F2 (group 1 twice), F3 (no group); operation
// accounts O4 (group 2), O1 and O3 (group 1), O2 (group 3), O5 (no group).
class PickerStores {
 public:
  PickerStores() : operation(nullptr), fund(nullptr) {
    AddFund("F1", {1, 2});
    AddFund("F2", {1, 1});
    AddFund("F3", {});
    AddOperation("O4", 2);
    AddOperation("O1", 1);
    AddOperation("O3", 1);
    AddOperation("O2", 3);
    AddOperation("O5", -1);
  }
  CAccountPairSelectDlg::Services Services() { return {&operation, &fund}; }
  RealAccount* Fund(const char* id) { return fund.FindRealAccount(id); }

  VirtualAccountManager operation;
  RealAccountManager fund;

 private:
  void AddFund(const char* id, const std::vector<int>& groups) {
    auto* account = new RealAccount(nullptr);
    account->accountId = id;
    account->brokerId = "9999";
    fund.AddRealAccount(account);
    for (int group : groups) {
      AccountGroupField row{};
      std::strcpy(row.InvestorID, id);
      std::strcpy(row.BrokerID, "9999");
      row.GroupID = group;
      std::strcpy(row.GroupName, "group");
      account->AddGroupLink(row);
    }
  }
  void AddOperation(const char* id, int group) {
    auto* account = new VirtualAccount(nullptr, nullptr);
    account->accountId = id;
    account->groupId = group;
    operation.AddVirtualAccount(account);
  }
};

