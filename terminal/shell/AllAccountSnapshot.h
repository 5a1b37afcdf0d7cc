#pragma once
// The data manager's answer to ReqAllAccountToQueue (UM_AllAccountSnapshot):
// copies of its operation accounts with copies of their positions, by
// account id. The receiving window owns it.
#include <map>
#include <memory>
#include <string>

#include "VirtualAccount.h"

struct AllAccountSnapshot {
  std::map<std::string, std::unique_ptr<VirtualAccount>> accounts;
};
