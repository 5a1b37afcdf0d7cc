#pragma once
// The account id that the account search drop-down hands its owner: wParam's
// record of UM_AccountPicked (1169), zero-terminated GBK, at most 30 bytes.
// The receiver owns and frees it.
#include <algorithm>
#include <cstring>
#include <string>

struct AccountPickedBuffer {
  static constexpr int kSize = 31;
  char text[kSize];

  explicit AccountPickedBuffer(const std::string& id = std::string()) {
    std::memset(text, 0, sizeof text);
    std::memcpy(text, id.data(), std::min<size_t>(id.size(), kSize - 1));
  }
};
static_assert(sizeof(AccountPickedBuffer) == 31);
