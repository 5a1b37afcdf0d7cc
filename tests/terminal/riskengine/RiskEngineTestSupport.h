#pragma once
// What the risk engine's tests share: a fresh folder per test with a real
// program log in it whose lines a test reads back, the application's shared
// data with a trading day and a server time the test sets, and the server's
// plan and band records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "TempFolderTestSupport.h"

class RiskEngineFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m_log = std::make_unique<Kelvo_Log>();
    m_log->Init("riskengine", 4);
    m_log->SetMainDir(At("log_files").c_str());
    m_publicData.TradingDay = 20240605;
    SetServerTime("10:00:00");
    SetApplicationObjects(nullptr, &m_publicData, nullptr);
  }
  void TearDown() override {
    SetApplicationObjects(nullptr, nullptr, nullptr);
    m_log.reset();
    TempFolderTest::TearDown();
  }

  void SetServerTime(const char* hhmmss) { m_publicData.ServerTime = PublicData::ParseTimeOfDay(hhmmss); }

  // How often text occurs in the lines the log has written so far.
  int LogCount(const std::string& text) const {
    std::string all;
    if (std::filesystem::exists(At("log_files"))) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(At("log_files"))) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
      }
    }
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }

  std::unique_ptr<Kelvo_Log> m_log;
  PublicData m_publicData;
};

inline RiskPlanField PlanRecord(int planId, const char* planName, int ruleType, int objId, const char* code,
                                int objType, double warning, double forceClose) {
  RiskPlanField r{};
  r.RiskPlanId = planId;
  CopyText(r.RiskPlanName, planName);
  r.RiskRuleType = ruleType;
  r.RiskObjID = objId;
  CopyText(r.InstrumentID, code);
  r.RiskObjType = objType;
  r.WarningAmount = warning;
  r.ForceCloseAmount = forceClose;
  r.ValTyp = 1;
  return r;
}

// One band row; accountType '0' for an operation account (id in investorId),
// '2' for a product group (id in groupId).
inline NetValue2RiskPlanField BandRow(char accountType, const char* investorId, int groupId, int isToAll,
                                      double low, double high, int planId, int dayType, double dis = 1.0,
                                      const char* startDate = "", const char* endDate = "", int intervalType = 0) {
  NetValue2RiskPlanField r{};
  CopyText(r.InvestorID, investorId);
  r.AccountType = accountType;
  r.GroupObjID = groupId;
  r.IsToAll = isToAll;
  r.NetValueArea[0] = low;
  r.NetValueArea[1] = high;
  r.RiskPlanId = planId;
  r.DayType = dayType;
  r.Dis = dis;
  CopyText(r.StartDate, startDate);
  CopyText(r.EndDate, endDate);
  r.IntervalType = intervalType;
  return r;
}
