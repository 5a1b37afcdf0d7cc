// The plan evaluation of operation accounts over random books, compared
// with the outcome recorded in VirtualAccountRiskGolden.golden: every
// changed rule value (value bits, level, value control), every changed
// m_Value (bits) and m_Level of the plans' rules, the plans' repost flags,
// SubordinatedCapital (bits) and every log line, after each CheckRiskPlan
// and each money- and position-driven family check. Doubles are compared by
// their bit patterns, so a sum taken in another order shows.
//
// Books: positions on every exchange, in pools and outside them, futures and
// options of both directions (and a few of neither), twice the same
// instrument and direction, instruments the store does not know and
// instruments it learnt after the positions were made; plans with rules of
// every evaluated type on every kind of scope, amounts and percentages of
// every ratio base, divisors of 0 and others, plans missing from the store;
// times outside and inside the closing windows, in the CFFEX-only period and
// at night. KELVO_GOLDEN_WRITE=1 writes the file anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "PoolManager.h"
#include "VirtualAccountRiskTestSupport.h"

#ifndef ACCOUNT_PLAN_GOLDEN
#define ACCOUNT_PLAN_GOLDEN "VirtualAccountRiskGolden.golden"
#endif

namespace {

constexpr int kAccounts = 20;
constexpr int kPlanIds[] = {5, 6, 7};
constexpr int kMissingPlanId = 8;

uint64_t BitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string Hex(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, BitsOf(value));
  return text;
}

class AccountPlanGoldenTest : public VirtualAccountRiskTest {
 protected:
  void SetUp() override {
    VirtualAccountRiskTest::SetUp();
    for (InstrumentInfo* instrument : {
             MakeFutures("au2406", "au", "SHFE"), MakeFutures("m2409", "m", "DCE"),
             MakeFutures("i2405", "i", "DCE"), MakeFutures("SR409", "SR", "CZCE"),
             MakeFutures("CF405", "CF", "CZCE"), MakeFutures("IC2406", "IC", "CFFEX"),
             MakeFutures("IH2406", "IH", "CFFEX"), MakeFutures("IM2406", "IM", "CFFEX"),
             MakeFutures("TF2406", "TF", "CFFEX"), MakeFutures("TS2406", "TS", "CFFEX"),
             MakeFutures("TL2406", "TL", "CFFEX"), MakeFutures("sc2407", "sc", "INE"),
             MakeFutures("ec2406", "ec", "INE"), MakeFutures("si2406", "si", "GFEX"),
             MakeFutures("lc2407", "lc", "GFEX"),
             MakeOption("m2405-C-3000", "m_o", "DCE", "m2405", '1', 3000),
             MakeOption("m2405-P-3000", "m_o", "DCE", "m2405", '2', 3000),
             MakeOption("SR405C6000", "SR_o", "CZCE", "SR405", '1', 6000),
             MakeOption("SR405P6000", "SR_o", "CZCE", "SR405", '2', 6000),
             MakeOption("IO2406-C-3500", "IO", "CFFEX", "IF2406", '1', 3500),
             MakeOption("sc2406C500", "sc_o", "INE", "sc2406", '1', 500),
             MakeOption("xx2406C1", "xx_o", "SHFE", "xx2406", '1', 1),  // underlying unknown
             MakeOption("yy2406C1", "yy_o", "DCE", "yy2406", '1', 1),
             MakeFutures("cu2409", "cu", "INE"),  // one product on two exchanges
         }) {
      m_instruments.AddInstrument(instrument);
    }
    m_instruments.LinkOptionUnderlyings();
    AddPools();
    m_rng.seed(20240605);
    AddPlans();
    for (int a = 0; a < kAccounts; ++a) AddAccount(a);
    for (bool onlyOptions : {false, false, true}) AddTiedAccount(onlyOptions);
    // Known to the store, but only after the positions were made: no link, no product.
    m_instruments.AddInstrument(MakeFutures("pp2405", "pp", "DCE"));
    m_instruments.AddInstrument(MakeOption("cu2402C71000", "cu_o", "SHFE", "cu2402", '1', 71000));
    m_instruments.LinkOptionUnderlyings();
    // Positions of the same ids made since then have both; large, so that they show.
    for (size_t a = 0; a < m_accounts.size(); a += 5) {
      AddPosition("pp2405", '1', 300, 2e6 + Amount(1e3), 5e7 + Amount(1e3), m_accounts[a].get());
      AddPosition("cu2402C71000", '0', 200, 1e6 + Amount(1e3), 4e7 + Amount(1e3), m_accounts[a].get());
    }
  }

  // Long and short sides of equal margins in pairs, products and the CFFEX
  // families; options of three underlying products in one pool, a CZCE
  // pair beside another option of its product; one product on two exchanges,
  // options of unknown underlyings on two, and a large position the store
  // does not know. Only the options of it, so that their figures show alone.
  void AddTiedAccount(bool onlyOptions) {
    const std::tuple<const char*, char, double, double> positions[] = {
        {"sc2406", '0', 20000, 0},          {"sc2407", '1', 20000, 0},          {"SR405", '0', 20000, 0},
        {"SR405", '1', 20000, 0},           {"cu2401", '0', 30000, 0},          {"cu2402", '1', 30000, 0},
        {"IF2406", '0', 5000, 700},         {"IH2406", '1', 5000, 700},         {"T2406", '0', 1000.5, 200},
        {"TF2406", '1', 900, 300.25},       {"cu2401C70000", '0', 8000.3, 0},   {"cu2401P70000", '1', 9000.6, 0},
        {"SR405C6000", '0', 3000.4, 0},     {"SR405C6000", '1', 3500.2, 0},     {"SR405P6000", '0', 2000.1, 0},
        {"sc2406C500", '0', 100.7, 0},      {"sc2406C500", '1', 300.9, 0},      {"m2405", '0', 4000, 0},
        {"m2405", '1', 4000, 0},            {"cu2409", '0', 7e5 + Amount(1e3), 0}, {"cu2409", '1', 1e5, 0},
        {"xx2406C1", '0', 6e5 + Amount(1e3), 0}, {"yy2406C1", '1', 9e5 + Amount(1e3), 0},
        {"zz2401", '0', 5e4, 0}};
    AddAccount(static_cast<int>(m_accounts.size()), false);
    VirtualAccount& account = *m_accounts.back();
    for (const auto& [instrument, direction, margin, hedgeMargin] : positions) {
      const InstrumentInfo* known = m_instruments.FindInstrument(instrument);
      if (onlyOptions && (known == nullptr || known->IsFutures())) continue;
      const double value = std::strcmp(instrument, "zz2401") == 0 ? 9e7 + Amount(1e3) : Amount(1e6);
      AddPosition(instrument, direction, 1, margin, value, &account).HedgeMargin = hedgeMargin;
    }
  }

  uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(m_rng() % n); }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Draw(N)];
  }
  // A figure with a fraction that no binary sum keeps exact.
  double Amount(double scale) { return static_cast<double>(Draw(100000000)) / 97.0 * scale / 1e6; }

  void AddPool(int id, std::vector<std::pair<const char*, int>> members) {
    PoolInfoField pool{};
    pool.PoolId = id;
    CopyText(pool.PoolName, "pool");
    CopyText(pool.Instrument, members[0].first);
    pool.IsProduct = members[0].second;
    for (size_t i = 1; i < members.size() && i <= 5; ++i) {
      CopyText(pool.Members[i - 1].Name, members[i].first);
      pool.Members[i - 1].Kind = members[i].second;
    }
    m_store.GetPoolManager()->AddPool(pool);
  }

  void AddPools() {
    AddPool(1, {{"cu", 1}, {"m2405", 0}, {"cu_o", 4}, {"SR405C6000", 3}, {"IF", 1}, {"sc_o", 4}});
    AddPool(2, {{"T", 1}, {"TS", 1}, {"TF", 1}, {"TL", 1}, {"IF", 1}, {"m_o", 4}});
    AddPool(3, {{"IF", 1}, {"IH", 1}, {"IC", 1}, {"IM", 1}, {"sc", 1}, {"sc_o", 4}});
    AddPool(4, {{"CU2402", 0}, {"SR405", 0}, {"pp2405", 0}, {"zz2401", 0}, {"ec", 1}, {"IO2406-C-3500", 3}});
    AddPool(5, {{"T", 1}, {"TF", 1}, {"IO", 4}, {"SR", 1}, {"au2406", 0}, {"SR_o", 4}});
  }

  // Every scope of every evaluated type in two of the three plans, once as an
  // amount of both classes and once as a percentage (or another value type),
  // each with its own limits, ratio base, classes and side.
  void AddPlans() {
    const std::tuple<int, const char*> singleScopes[] = {
        {1, "all"}, {1, "ALL"},    {1, "SHFE"},  {1, "CZCE"}, {1, "INE"}, {1, "CFFEX"}, {1, "GFEX"},
        {1, "shfe"}, {1, "cu2401"}, {1, "SR405"}, {1, "zz2401"}, {1, "pp2405"}, {2, "all"}, {2, "DCE"},
        {2, "cu"},  {2, "SR"},     {2, "m"},     {2, "sc"},   {3, "1"},   {3, "4"},     {3, "77"},
        {4, "acc"}};
    const std::tuple<int, const char*> sumScopes[] = {
        {2, "all"},   {2, "ALL"}, {2, "SHFE"}, {2, "CZCE"}, {2, "INE"}, {2, "CFFEX"}, {2, "DCE"}, {2, "GFEX"},
        {2, "shfe"},  {2, "cu"},  {2, "T"},    {2, "SR"},   {2, "sc"},  {2, "m_o"},   {3, "1"},
        {3, "2"},     {3, "3"},   {3, "5"},    {3, "77"},   {4, "acc"}, {1, "cu2401"}};
    int at = 0;
    auto addTwice = [&](int type, int objType, const char* code) {
      AddRandomRule(kPlanIds[at % 3], type, objType, code, true);
      AddRandomRule(kPlanIds[(at + 1) % 3], type, objType, code, false);
      ++at;
    };
    for (int type : {1, 2, 5, 8}) {
      for (const auto& [objType, code] : singleScopes) addTwice(type, objType, code);
    }
    for (int type : {11, 14, 16, 19, 21, 25}) {
      for (const auto& [objType, code] : sumScopes) addTwice(type, objType, code);
    }
    // Types stored with the plan but never evaluated for an operation account.
    for (int type : {3, 9, 10, 22, 30}) AddRandomRule(kPlanIds[type % 3], type, 2, "all", true);
  }

  void AddRandomRule(int planId, int type, int objType, const char* code, bool amount) {
    const double scales[] = {1, 100, 1e4, 1e6, 0.01};
    const double warning = Draw(8) == 0 ? 0 : Amount(Pick(scales));
    const double force = Draw(8) == 0 ? 0 : warning * (1 + Draw(3));
    const int valueTypes[] = {2, 2, 2, 2, 0, 3};
    const int ratioBases[] = {0, 1, 2, 4, 10, 11, 1, 2, 11};
    const char* classes[] = {"1", "2", "12", "", "21"};
    const int dirTypes[] = {3, 1, 2, 0, 5, 3};
    // Drawn one by one: the order in which arguments are evaluated is not fixed.
    const int valueType = amount ? 1 : Pick(valueTypes);
    const int ratioBase = Pick(ratioBases);
    const char* classText = amount ? "12" : Pick(classes);
    const int dirType = Pick(dirTypes);
    RiskRule& rule = AddRule(type, objType, code, warning, force, valueType, ratioBase, classText, dirType, planId);
    if (Draw(3) == 0) rule.m_WarningAmountMinus = -Amount(Pick(scales));
    if (Draw(3) == 0) rule.m_ForceCloseAmountMinus = -Amount(Pick(scales)) * 2;
  }

  void AddAccount(int index, bool withPositions = true) {
    char id[16];
    std::snprintf(id, sizeof id, "G%02d", index);
    auto account = std::make_unique<VirtualAccount>(&m_instruments, m_log.get());
    account->accountId = id;
    const char* held[] = {"cu2401", "cu2402", "rb2405", "au2406", "m2405", "m2409", "i2405", "SR405",
                          "SR409", "CF405", "IF2406", "IC2406", "IH2406", "IM2406", "T2406", "TF2406",
                          "TS2406", "TL2406", "sc2406", "sc2407", "ec2406", "si2406", "lc2407",
                          "cu2401C70000", "cu2401P70000", "m2405-C-3000", "m2405-P-3000", "SR405C6000",
                          "SR405P6000", "IO2406-C-3500", "sc2406C500", "xx2406C1", "zz2401", "pp2405",
                          "cu2402C71000", "zz2401", "ghost9", "pp2405", "cu2409", "yy2406C1"};
    // A few instruments per account, so that pairs and products net.
    std::vector<const char*> mine;
    if (index % 4 == 0) mine.push_back(index % 8 == 0 ? "zz2401" : "pp2405");
    const uint32_t kinds = 2 + Draw(8);
    for (uint32_t k = 0; k < kinds; ++k) mine.push_back(Pick(held));
    const uint32_t count = !withPositions || index % 6 == 5 ? 0 : 1 + Draw(index % 2 == 0 ? 10 : 26);
    if (withPositions && index % 5 == 0) {
      // Made before the store knows them (SetUp adds the same ids later).
      AddPosition("pp2405", '0', 1, Amount(1e4), Amount(1e5), account.get());
      AddPosition("cu2402C71000", '1', 1, Amount(1e4), Amount(1e5), account.get());
    }
    for (uint32_t k = 0; k < count; ++k) {
      const char directions[] = {'0', '1', '0', '1', '0', '1', '0', '1', '0', '1', '0', '1', '0', '1', '2'};
      const char direction = Pick(directions);
      const double margins[] = {Amount(1e5), Amount(1e4), 20000, 20000, Amount(3e5), 0};
      const char* instrument = mine[Draw(static_cast<uint32_t>(mine.size()))];
      const int volume = 1 + static_cast<int>(Draw(50));
      const double margin = Pick(margins);
      PositionInfo& p = AddPosition(instrument, direction, volume, margin, 0, account.get());
      if (Draw(2) == 0) p.HedgeMargin = Pick(margins);
      p.MarketValue = Draw(10) == 0 ? 50000 : Amount(1e6);
      if (Draw(4) == 0) {
        // The other side of the same margin.
        PositionInfo& mirror = AddPosition(instrument, direction == '0' ? '1' : '0', volume, margin, 0, account.get());
        mirror.HedgeMargin = p.HedgeMargin;
        mirror.MarketValue = Draw(2) == 0 ? p.MarketValue : Amount(1e6);
      }
    }
    auto risk = MakeRisk(id, account.get());
    if (index % 3 == 1) risk->SetSessionTimes("14:50:00-15:00:00", "15:10:00-15:15:00", "23:00:00-01:00:00");
    const double divisors[] = {1.0, 0.5, 0, 2.5, 1.0};
    for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
      if (index % 8 == 7 && list == PlanDayType::Night) continue;  // no record at night
      const double dis = Pick(divisors);
      AddBand(id, 0, 1, kPlanIds[0], dis, list);
      AddBand(id, 1, 2, kPlanIds[1], dis, list);
      AddBand(id, 2, 10, kPlanIds[2], dis, list);
      AddBand(id, 10, 20, kMissingPlanId, dis, list);
    }
    m_accounts.push_back(std::move(account));
    m_risks.push_back(std::move(risk));
  }

  // A new round of quotes and money: market values and margins move, net
  // values move between the plans' bands.
  void MoveBook(int round) {
    const double bases[] = {1e6, 1e6, 2500000.25, 0, 5e-6, -3, 1e6 / 3, 1e-7, 777777.7};
    const double netValues[] = {0.5, 1.5, 3.0, 3.0, 1.5, 15, 0, 0.5};
    for (size_t a = 0; a < m_risks.size(); ++a) {
      VirtualAccountRisk& risk = *m_risks[a];
      VirtualAccount& account = *m_accounts[a];
      if (round > 0) {
        for (auto& p : account.positions) {
          if (Draw(10) < 4) p->MarketValue = Draw(12) == 0 ? 50000 : Amount(1e6);
          // The tied accounts keep their margins.
          if (Draw(10) < 3 && a < static_cast<size_t>(kAccounts)) p->Margin = Amount(1e5);
        }
      }
      risk.TotalNetValue = Pick(bases);
      risk.DynamicEquity = Pick(bases);
      risk.PreNetValue = Pick(bases);
      risk.NetValue = Pick(netValues);
      // The tied accounts go through the three plans.
      if (a >= static_cast<size_t>(kAccounts)) {
        risk.NetValue = 0.5 + static_cast<double>((static_cast<size_t>(round) + a) % 3);
      }
      account.priorityFund = Draw(2) == 0 ? 0 : Amount(1e6);
      account.margin = Amount(1e6);
    }
  }

  void Record(std::ostream& out, size_t a, const std::string& what, int ret = -1) {
    std::ostringstream lines;
    const VirtualAccountRisk& risk = *m_risks[a];
    for (const auto& v : risk.GetRuleValues()) {
      char key[96];
      std::snprintf(key, sizeof key, "%d %d %d %s", v->planId, v->ruleType, v->objectId, v->code.c_str());
      const auto now = std::make_tuple(BitsOf(v->value), v->level, v->ruleFlag);
      auto [at, added] = m_lastValues.try_emplace(v->accountId.c_str() + std::string(" ") + key, now);
      if (!added && at->second == now) continue;
      at->second = now;
      lines << "V " << key << ' ' << Hex(v->value) << ' ' << v->level << ' ' << v->ruleFlag << '\n';
    }
    for (int planId : kPlanIds) {
      RiskPlan* plan = m_store.GetRiskPlan(planId);
      for (int type = 1; type <= RiskPlan::kRuleTypeCount; ++type) {
        for (const auto& rule : *plan->GetRuleList(type)) {
          const auto now = std::make_pair(BitsOf(rule->m_Value), rule->m_Level);
          auto [at, added] = m_lastRules.try_emplace(rule.get(), std::make_pair(BitsOf(0.0), 0));
          if (at->second == now) continue;
          at->second = now;
          lines << "R " << planId << ' ' << type << ' ' << rule->m_RiskObjID << ' ' << Hex(rule->m_Value) << ' '
                << rule->m_Level << '\n';
        }
      }
      std::string flags;
      for (uint8_t flag : plan->m_RepostFlags) flags += static_cast<char>('0' + flag);
      std::string& last = m_lastFlags[planId];
      if (flags != last) {
        lines << "F " << planId << ' ' << flags << '\n';
        last = flags;
      }
    }
    uint64_t& capital = m_lastCapital[a];
    if (BitsOf(risk.SubordinatedCapital) != capital) {
      capital = BitsOf(risk.SubordinatedCapital);
      lines << "S " << Hex(risk.SubordinatedCapital) << '\n';
    }
    for (const std::string& line : NewLogLines()) lines << "L " << line << '\n';
    if (lines.tellp() > 0 || ret == 0) {
      out << "E " << risk.GetAccountID() << ' ' << what;
      if (ret >= 0) out << " ret " << ret;
      out << '\n' << lines.str();
    }
  }

  // The lines written since the last call, without their time prefix and with
  // the object addresses that some of them carry masked.
  std::vector<std::string> NewLogLines() {
    m_log->FFlush();
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(At("log_files"))) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(At("log_files"))) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(m_logRead[file.string()]));
      std::string line;
      while (std::getline(in, line)) {
        m_logRead[file.string()] += line.size() + 1;
        const size_t prefixEnd = line.find("] ");
        std::string text = prefixEnd == std::string::npos ? line : line.substr(prefixEnd + 2);
        const size_t address = text.find("[0x");
        if (address != std::string::npos && text.size() >= address + 12) text.replace(address + 3, 8, "*");
        lines.push_back(text);
      }
    }
    return lines;
  }

  std::string Run() {
    std::ostringstream out;
    NewLogLines();  // the plan and band records' lines
    const char* times[] = {"10:00:00", "14:55:00", "15:07:30", "15:12:00", "01:00:00",
                           "23:30:00", "14:49:59"};
    const char* quoted[] = {"cu2401", "SR405", "IF2406", "m2405-C-3000", "sc2406", "zz2401", "pp2405", "T2406"};
    int round = 0;
    for (const char* time : times) {
      SetTime(time);
      MoveBook(round);
      out << "T " << time << '\n';
      for (size_t a = 0; a < m_risks.size(); ++a) {
        VirtualAccountRisk& risk = *m_risks[a];
        const VirtualAccount& account = *m_accounts[a];
        std::string instrument = Pick(quoted);
        if (!account.positions.empty() && Draw(3) != 0) {
          instrument = account.positions[Draw(static_cast<uint32_t>(account.positions.size()))]->InstrumentID;
        }
        const InstrumentInfo* info = m_instruments.FindInstrument(instrument.c_str());
        const char* product = info != nullptr ? info->ProductID : "";
        const bool checked = risk.CheckRiskPlan(instrument.c_str(), product, time, nullptr, &m_store);
        Record(out, a, "quote " + instrument, checked ? 1 : 0);
      }
      for (size_t a = 0; a < m_risks.size(); ++a) {
        VirtualAccountRisk& risk = *m_risks[a];
        risk.CheckAbsExposureValueRules(&m_store);
        Record(out, a, "19");
        risk.CheckPositionMarginRules(&m_store);
        Record(out, a, "14");
        for (const auto& p : m_accounts[a]->positions) {
          risk.CheckPositionVolumeRules(p->InstrumentID, p->ProductID, &m_store);
          Record(out, a, std::string("1 ") + p->InstrumentID);
          risk.CheckPositionValueRules(p->InstrumentID, &m_store);
          Record(out, a, std::string("2 ") + p->InstrumentID);
        }
        risk.UpdateSumExposureMargin(&m_store);
        Record(out, a, "25");
      }
      ++round;
    }
    return out.str();
  }

  std::mt19937 m_rng;
  std::vector<std::unique_ptr<VirtualAccount>> m_accounts;
  std::vector<std::unique_ptr<VirtualAccountRisk>> m_risks;
  std::map<std::string, std::tuple<uint64_t, int32_t, int32_t>> m_lastValues;
  std::map<const RiskRule*, std::pair<uint64_t, int32_t>> m_lastRules;
  std::map<int, std::string> m_lastFlags;
  std::map<size_t, uint64_t> m_lastCapital;
  std::map<std::string, size_t> m_logRead;
};

TEST_F(AccountPlanGoldenTest, EveryValueLevelAndLogLineAsRecorded) {
  const std::string actual = Run();
  const char* write = std::getenv("KELVO_GOLDEN_WRITE");
  if (write != nullptr && std::strcmp(write, "1") == 0) {
    std::ofstream(ACCOUNT_PLAN_GOLDEN, std::ios::binary) << actual;
    GTEST_SKIP() << "written " << ACCOUNT_PLAN_GOLDEN;
  }
  std::ifstream in(ACCOUNT_PLAN_GOLDEN, std::ios::binary);
  ASSERT_TRUE(in.good()) << ACCOUNT_PLAN_GOLDEN << " is missing; KELVO_GOLDEN_WRITE=1 writes it";
  const std::string expected((std::istreambuf_iterator<char>(in)), {});
  if (actual == expected) return;
  std::istringstream wanted(expected);
  std::istringstream got(actual);
  std::string want;
  std::string have;
  std::string context;
  for (int line = 1;; ++line) {
    const bool moreWanted = static_cast<bool>(std::getline(wanted, want));
    const bool moreGot = static_cast<bool>(std::getline(got, have));
    if (!moreWanted && !moreGot) break;
    if (moreWanted != moreGot || want != have) {
      FAIL() << "first difference at line " << line << "\nafter:\n"
             << context << "expected: " << (moreWanted ? want : "<end>")
             << "\nactual:   " << (moreGot ? have : "<end>");
    }
    if (want[0] == 'E' || want[0] == 'T') context.clear();
    context += want + '\n';
  }
}

}  // namespace
