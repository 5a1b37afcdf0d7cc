#pragma once
// One product group (产品) that a fund account belongs to, from the server's
// account-group answer. Owned by the account.
#include <cstdint>

#include "Kelvo_String.h"

struct AccountGroupLink {
  Kelvo_String groupName;
  Kelvo_String groupNickName;  // the group's alias
  int32_t groupId = 0;
};
