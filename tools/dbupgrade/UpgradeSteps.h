#pragma once
// The upgrade steps of config.dat, in ascending order. Step N runs when the
// start version is at most N; version V means every step below V has been
// applied. There is no step 32 and there are no steps 119 to 124.
#include <vector>

class UpgradeStepStatements;

class UpgradeSteps {
 public:
  struct Step {
    int number;
    // The first failed statement of a stopping step ends the whole upgrade.
    bool stopping;
    void (*run)(UpgradeStepStatements& statements);
  };

  // The version that every upgrade stores, whatever it started from.
  static constexpr int FinalVersion = 134;
  static constexpr const char* ExecuteFinished = "Execute Finished!\n";
  // The stock-index market server of a new file's Stockaddress row.
  static constexpr const char* DefaultStockIndexServer = "127.0.0.1";

  static const std::vector<Step>& All();
};
