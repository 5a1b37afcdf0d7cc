// The binary interface of the log-upload library: the slot of every virtual
// operation of both interfaces, and what the operations return before there
// is a connection.
#include "CKelvoLogClientApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "LogClientTestSupport.h"

namespace {

// The vtable slot a pointer to a virtual member designates: under the
// Itanium C++ ABI it holds 1 plus the slot's byte offset in the table.
template <class Member>
long SlotOf(Member member) {
  struct Raw {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof(Member) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  if ((raw.pointer & 1) == 0) return -1;  // not virtual
  return static_cast<long>((raw.pointer - 1) / sizeof(void*));
}

struct SlotRow {
  const char* operation;
  long slot;
  long expected;
};

TEST(CKelvoLogClientApi, VirtualOperationsKeepTheirSlots) {
  using Api = CKelvoLogClientApi;
  const std::vector<SlotRow> rows = {
      {"Release", SlotOf(&Api::Release), 0},
      {"Init", SlotOf(&Api::Init), 1},
      {"Reserved1", SlotOf(&Api::Reserved1), 2},
      {"Reserved2", SlotOf(&Api::Reserved2), 3},
      {"RegisterFront", SlotOf(&Api::RegisterFront), 4},
      {"RegisterSpi", SlotOf(&Api::RegisterSpi), 5},
      {"ReqUserLogin", SlotOf(&Api::ReqUserLogin), 6},
      {"ReqUserLogout", SlotOf(&Api::ReqUserLogout), 7},
      {"ReqUploadLog", SlotOf(&Api::ReqUploadLog), 8},
      {"HandleMessage", SlotOf(&Api::HandleMessage), 9},
  };
  for (const SlotRow& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

TEST(CKelvoLogClientSpi, CallbacksKeepTheirSlots) {
  using Spi = CKelvoLogClientSpi;
  const std::vector<SlotRow> rows = {
      {"OnFrontConnected", SlotOf(&Spi::OnFrontConnected), 0},
      {"OnFrontDisconnected", SlotOf(&Spi::OnFrontDisconnected), 1},
      {"OnReserved", SlotOf(&Spi::OnReserved), 2},
      {"OnRspUserLogin", SlotOf(&Spi::OnRspUserLogin), 3},
      {"OnRspUserLogout", SlotOf(&Spi::OnRspUserLogout), 4},
      {"OnRspError", SlotOf(&Spi::OnRspError), 5},
  };
  for (const SlotRow& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

TEST(CKelvoLogClientApi, WithoutConnectionRequestsAreNotSent) {
  logtest::ApiPtr api = logtest::CreateApi();
  ASSERT_NE(api, nullptr);
  logtest::RecordingSpi spi;
  api->RegisterSpi(&spi);
  EXPECT_EQ(api->Init(), 0);  // no front: nothing to connect to
  EXPECT_EQ(api->Reserved1(), 0);
  EXPECT_EQ(api->Reserved2(), 0);
  LogReqUserLoginField login{};
  LogUserLogoutField logout{};
  EXPECT_EQ(api->ReqUserLogin(&login, 1), -1);
  EXPECT_EQ(api->ReqUserLogin(nullptr, 2), -1);
  EXPECT_EQ(api->ReqUserLogout(&logout, 3), -1);
  const char payload[4] = {1, 2, 3, 4};
  LogUploadField field{};
  field.PayloadLength = sizeof payload;
  api->ReqUploadLog(&field, 4, true, payload);  // reports nothing
  api->ReqUploadLog(nullptr, 5, true, payload);
  EXPECT_TRUE(spi.Events().empty());
}

}  // namespace
