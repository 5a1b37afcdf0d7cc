#pragma once
// The books' accounts put into the application's stores as the start-up
// answers would leave them: the investors with their groups, limits and
// amounts, the operation accounts' positions (their market risks look for the
// holders) and the batch groups. Each account is named "fund:<id>" or
// "op:<id>", each batch group "group:<name>".
#include <functional>
#include <string>

#include "GoldenBooks.h"
#include "GoldenDump.h"

class RealAccount;
class RealAccountManager;
class VirtualAccount;
class VirtualAccountManager;

namespace golden {

// How a test makes an account of its store (its fixture's way).
using MakeOperationAccount = std::function<VirtualAccount*(const std::string& id)>;
using MakeFundAccount = std::function<RealAccount*(const std::string& id, const std::string& broker)>;

void AddOperationAccounts(const Book& book, VirtualAccountManager& store, const MakeOperationAccount& make,
                          ObjectNames& names);
void AddFundAccounts(const Book& book, RealAccountManager& store, const MakeFundAccount& make, ObjectNames& names);

}  // namespace golden
