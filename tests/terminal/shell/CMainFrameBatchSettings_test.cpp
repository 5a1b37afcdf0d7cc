// The frame runs the batch-group settings through its neighbour, with the mode.
#include <gtest/gtest.h>

#include <vector>

#include "MainFrameTestSupport.h"

namespace {

TEST_F(MainFrameTest, TheBatchGroupSettingsRunThroughTheNeighbourWithTheMode) {
  Make();
  // Without the neighbour nothing runs.
  frame->RunBatchGroupSettingsDlg(0);
  frame.reset();
  std::vector<int> modes;
  neighbours.runBatchGroupSettingsDlg = [&modes](int mode) { modes.push_back(mode); };
  Make();
  static_cast<MainFrameServices&>(*frame).RunBatchGroupSettingsDlg(1);
  static_cast<MainFrameServices&>(*frame).RunBatchGroupSettingsDlg(0);
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
}

}  // namespace
