// The flash ends of a pane's rows: one end per push, rows found by number,
// a row that went skipped, numbers that never repeat or take the pane's own
// timer owners, and an end at once when no timer can be armed.
#include "PaneFlashEnds.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

class PaneFlashEndsTest : public ::testing::Test {
 protected:
  PaneFlashEndsTest() : m_flash(&m_rows, {200, 3, {4, 8}}) {
    m_flash.SetTimer([this](uint32_t ms, uint32_t owner) {
      m_armed.push_back({ms, owner});
      return m_timersWork;
    });
    m_flash.SetEndRows([this](const std::vector<PaneRow*>& rows) {
      std::vector<uint32_t> ids;
      for (PaneRow* row : rows) ids.push_back(row->GetId());
      m_ended.push_back(ids);
    });
  }
  std::unique_ptr<PaneRow> Row() { return std::make_unique<PaneRow>(nullptr, 0, &m_rows, m_flash.NextNumber()); }

  PaneRow::Registry m_rows;
  PaneFlashEnds m_flash;
  bool m_timersWork = true;
  std::vector<std::pair<uint32_t, uint32_t>> m_armed;
  std::vector<std::vector<uint32_t>> m_ended;
};

TEST_F(PaneFlashEndsTest, TheRowsOfAPushShareOneEndAndARowThatWentIsSkipped) {
  auto a = Row(), b = Row(), c = Row();
  m_flash.Add(a.get());
  m_flash.Add(b.get());
  m_flash.Add(c.get());
  m_flash.Add(nullptr);
  m_flash.Arm();
  m_flash.Arm();  // nothing new: no second end
  ASSERT_EQ(m_armed.size(), 1u);
  EXPECT_EQ(m_armed[0].first, 200u);
  EXPECT_EQ(m_flash.GetOwners(), std::vector<uint32_t>{m_armed[0].second});
  const uint32_t bId = b->GetId();
  b.reset();
  EXPECT_FALSE(m_flash.OnTimer(bId));  // a row's number is no flash end
  EXPECT_TRUE(m_flash.OnTimer(m_armed[0].second));
  EXPECT_EQ(m_ended, (std::vector<std::vector<uint32_t>>{{a->GetId(), c->GetId()}}));
  // An end fires once.
  EXPECT_FALSE(m_flash.OnTimer(m_armed[0].second));
  EXPECT_TRUE(m_flash.GetOwners().empty());
}

TEST_F(PaneFlashEndsTest, WithoutATimerTheFlashEndsAtOnce) {
  m_timersWork = false;
  auto a = Row();
  m_flash.Add(a.get());
  m_flash.Arm();
  EXPECT_EQ(m_ended, (std::vector<std::vector<uint32_t>>{{a->GetId()}}));
  EXPECT_TRUE(m_flash.GetOwners().empty());
}

TEST_F(PaneFlashEndsTest, NumbersStartWhereToldNeverRepeatAndSkipThePanesOwnTimers) {
  std::set<uint32_t> seen;
  std::vector<std::unique_ptr<PaneRow>> rows;
  for (int i = 0; i < 6; ++i) {
    rows.push_back(Row());
    m_flash.Add(rows.back().get());
    m_flash.Arm();
  }
  for (const auto& row : rows) seen.insert(row->GetId());
  for (const auto& [ms, owner] : m_armed) seen.insert(owner);
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(*seen.begin(), 3u);
  EXPECT_EQ(seen.count(4), 0u);
  EXPECT_EQ(seen.count(8), 0u);
}

}  // namespace
