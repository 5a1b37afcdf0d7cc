/*
 * Fills an operation-account store or a fund-account store from one Book and records a readable
 * name for each object. Accounts are made first through the caller's callback; the later steps
 * find them again by id, so the callback must leave each new account in the same store. Batch
 * groups come last because their members are looked up the same way.
 */
#include "GoldenStores.h"

#include <cstdio>

#include "BatchAccountGroup.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"

namespace golden {

namespace {

// The book's batch groups of one kind into the store, each named.
template <class Group, class Store, class Find>
void AddBatchGroups(const std::vector<Book::BatchGroup>& groups, Store& store, const Find& find, ObjectNames& names) {
  for (const Book::BatchGroup& batch : groups) {
    Group group;
    group.name = batch.name.c_str();
    for (const std::string& id : batch.members) group.members.push_back(find(id.c_str()));
    store.AddBatchGroup(group);
  }
  // The names go to the store's own group objects, since the local one above is gone after each
  // turn. Groups that were in the store beforehand are named as well.
  for (const auto& [name, group] : store.GetBatchGroups()) names.Add(group.get(), "group:" + name);
}

}  // namespace

void AddOperationAccounts(const Book& book, VirtualAccountManager& store, const MakeOperationAccount& make,
                          ObjectNames& names) {
  for (const InvestorField* investor : book.Investors(false)) {
    // The result is used at once, so the callback must not return null.
    VirtualAccount* account = make(TextOf(investor->InvestorID));
    account->investorName = TextOf(investor->InvestorName).c_str();
    account->alias = TextOf(investor->Alias).c_str();
    account->phone = TextOf(investor->Telephone).c_str();
    names.Add(account, "op:" + TextOf(investor->InvestorID));
  }
  auto find = [&store](const char* id) { return store.GetVirtualAccount(id); };
  // Both stores walk this same list, so a record whose investor is not in this one is passed over.
  // With two records for one investor, the later one stands.
  for (const AccountGroupField& group : book.groups)
    if (VirtualAccount* account = find(TextOf(group.InvestorID).c_str())) {
      account->groupId = group.GroupID;
      account->groupName = TextOf(group.GroupName).c_str();
    }
  for (const CancelLimitField& limit : book.cancelLimits)
    if (VirtualAccount* account = find(TextOf(limit.AccountID).c_str())) account->cancelLimit = limit.Volume;
  for (const InvestorPositionField& record : book.Positions(false)) {
    VirtualAccount* account = find(TextOf(record.InvestorID).c_str());
    if (account == nullptr) continue;
    // Made only once the holder is known, so a skipped record allocates nothing.
    auto* position = new PositionInfo();
    // The size bound cuts an overlong id and still ends it with a zero.
    std::snprintf(position->AccountID, sizeof position->AccountID, "%s", TextOf(record.InvestorID).c_str());
    std::snprintf(position->InstrumentID, sizeof position->InstrumentID, "%s", TextOf(record.InstrumentID).c_str());
    position->Direction = record.Direction;
    position->Volume = record.Volume;
    account->AddPosition(position);
  }
  AddBatchGroups<VirtualBatchAccountGroup>(book.operationBatchGroups, store, find, names);
}

void AddFundAccounts(const Book& book, RealAccountManager& store, const MakeFundAccount& make, ObjectNames& names) {
  for (const InvestorField* investor : book.Investors(true)) {
    RealAccount* account = make(TextOf(investor->InvestorID), TextOf(investor->BrokerID));
    account->SetInvestor(*investor);
    names.Add(account, "fund:" + TextOf(investor->InvestorID));
  }
  auto find = [&store](const char* id) { return store.FindRealAccount(id); };
  // Every matching record is handed over here, not just the last one's values.
  for (const AccountGroupField& group : book.groups)
    if (RealAccount* account = find(TextOf(group.InvestorID).c_str())) account->AddGroupLink(group);
  for (const AccountAmountField& amount : book.amounts)
    if (RealAccount* account = find(TextOf(amount.AccountID).c_str())) account->SetAmountValues(amount);
  AddBatchGroups<BatchAccountGroup>(book.fundBatchGroups, store, find, names);
}

}  // namespace golden
