// Group money from the scripted risk server over loopback, plain (one record
// a message, 0x40040008) and compressed (the records deflated together,
// 0x40040013): the real client library decodes both, the wrapper keeps the
// latest record of each group and hands the group view's slot a batch that
// carries every byte as the server sent it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ServerWiredMonitorApiTestSupport.h"

namespace sessiontest {
namespace {

// A record with a distinct value in every field the group view reads.
AccountGroupMoneyField Group(int32_t id, const char* key, double base) {
  AccountGroupMoneyField group{};
  group.GroupID = id;
  std::strncpy(group.GroupKey, key, sizeof group.GroupKey - 1);
  double* fields[] = {&group.totalnet, &group.Net,  &group.shares, &group.PreTotalNet, &group.PreNet,
                      &group.A,        &group.B,    &group.totalVa, &group.Netting,   &group.R1,
                      &group.R2,       &group.R3,   &group.R4,     &group.R5,          &group.R6,
                      &group.Premium,  &group.GIA,  &group.Max,    &group.MarketValue, &group.TotalAsset};
  double value = base;
  for (double* field : fields) *field = value += 0.25;
  return group;
}

class ServerGroupMoneyTest : public ServerWiredMonitorApiTest {
 protected:
  // The records of the count-th batch to the group view, by key.
  std::map<std::string, AccountGroupMoneyField> Batch(size_t count) {
    m_api->PushBatch();
    EXPECT_TRUE(Arrived(m_windows[SlotRealGroupView], UM_RtnGroupMoney, count));
    std::map<std::string, AccountGroupMoneyField> byKey;
    const auto batches = m_windows[SlotRealGroupView].Messages(UM_RtnGroupMoney);
    if (batches.size() < count) return byKey;
    for (const AccountGroupMoneyField& group : batches[count - 1].groupMoney)
      EXPECT_TRUE(byKey.emplace(group.GroupKey, group).second) << group.GroupKey << " twice in one batch";
    return byKey;
  }
  static bool SameBytes(const AccountGroupMoneyField& a, const AccountGroupMoneyField& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

TEST_F(ServerGroupMoneyTest, PlainAndCompressedPushesReachTheGroupViewByteForByte) {
  const AccountGroupMoneyField first = Group(7, "产品A", 1000);
  const AccountGroupMoneyField second = Group(9, "产品B", 2000);
  ASSERT_TRUE(m_server.PushGroupMoney({first, second}, false));
  ASSERT_NO_FATAL_FAILURE(SendAndSettle({}));
  auto batch = Batch(1);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_TRUE(SameBytes(batch["产品A"], first));
  EXPECT_TRUE(SameBytes(batch["产品B"], second));
  EXPECT_EQ(batch["产品B"].PreNet, 2000 + 5 * 0.25);

  // Compressed: a newer record of one group and a new group; the unchanged one is not sent again.
  const AccountGroupMoneyField newer = Group(7, "产品A", 3000);
  const AccountGroupMoneyField third = Group(11, "产品C", 4000);
  ASSERT_TRUE(m_server.PushGroupMoney({newer, third}, true));
  ASSERT_NO_FATAL_FAILURE(SendAndSettle({}));
  batch = Batch(2);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_TRUE(SameBytes(batch["产品A"], newer));
  EXPECT_TRUE(SameBytes(batch["产品C"], third));
}

TEST_F(ServerGroupMoneyTest, OneCompressedPushCarriesManyGroups) {
  std::vector<AccountGroupMoneyField> groups;
  for (int k = 0; k < 50; ++k) groups.push_back(Group(k + 1, ("g" + std::to_string(k)).c_str(), k * 100.0));
  ASSERT_TRUE(m_server.PushGroupMoney(groups, true));
  ASSERT_NO_FATAL_FAILURE(SendAndSettle({}));
  auto batch = Batch(1);
  ASSERT_EQ(batch.size(), groups.size());
  for (const AccountGroupMoneyField& group : groups) EXPECT_TRUE(SameBytes(batch[group.GroupKey], group)) << group.GroupKey;
}

}  // namespace
}  // namespace sessiontest
