// A check pass must post the same lines and marks as the checks without one:
// two equal books run the same script of quotes, refreshes, position and
// money changes, repost flags and clock moves, one of them inside passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GroupChecksTestSupport.h"

namespace {

// Parallel to kProducts: index i gives an instrument and its product, so both arrays must keep the
// same order and length.
const char* const kInstruments[] = {"rb2410", "rb2501", "IF2409", "T2409", "m2409"};
const char* const kProducts[] = {"rb", "rb", "IF", "T", "m"};

// Three groups, two of them on the same plans, with members holding a few
// instruments, and plans with rules of every quote-driven and refreshed type.
struct Book {
  // Declared first so that it is destroyed last: the groups go first, then the accounts they point
  // to, then the frame they were given.
  FrameDouble frame;
  std::vector<std::unique_ptr<RealAccount>> accounts;
  std::vector<std::unique_ptr<RealGroup>> groups;

  // Everything is derived from loop indices, so two books built one after the other start out
  // equal. They share only the instruments and the log.
  Book(InstrumentManager& instruments, Kelvo_Log* log) {
    frame.planView.lists = true;
    frame.store.SetLog(log);
    frame.pools.Add(1, {{"rb", 1}, {"IF2409", 0}});
    for (int g = 0; g < 3; ++g) {
      auto group = std::make_unique<RealGroup>();
      group->Init(log, &frame, "", "", "");
      group->m_strGroupName = ("G" + std::to_string(g)).c_str();
      group->m_nGroupId = 31 + g;
      group->m_dShares = 1000;
      group->m_dUnitNetValue = 1.0;
      group->m_dTotalNetValue = 100000;
      group->m_dDynamicEquity = 80000;
      const int planA = g == 2 ? 9 : 7;  // groups 0 and 1 share their plans
      // Every group gets plan 8 for its lower band. The last value of a band is 1 + g, so groups 0
      // and 1 share plan 7 but carry 1.0 and 2.0 there.
      for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
        frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 31 + g, 2, 0.0, 2.0, planA, 0, 1.0 + g), list);
        frame.store.AddRiskPlanApplyInfo(BandRow('2', "", 31 + g, 2, -1.0, 0.0, 8, 0, 1.0 + g), list);
      }
      for (int m = 0; m < 3; ++m) {
        accounts.push_back(std::make_unique<RealAccount>(&instruments));
        RealAccount& a = *accounts.back();
        a.accountId = ("A" + std::to_string(g) + std::to_string(m)).c_str();
        a.commission = 5 * m;
        a.margin = 1000 * (m + 1);
        for (int i = 0; i < 5; ++i) {
          // Leaves out one or two of the five instruments, varying by member and group. For g = 0
          // and m = 0 it skips i = 0 and 3, which leaves rb2501, IF2409 and m2409.
          if ((i + m + g) % 3 == 0) continue;
          // Directions alternate and volumes stay within 1 to 9. With g = 0, m = 0 and i = 1 this
          // is direction '1', volume 1 + 7 = 8, margin 200 and market value 2000.
          Hold(a, kInstruments[i], (i + m) % 2 == 0 ? '0' : '1', 1 + (i * 7 + m * 3 + g) % 9, 100.0 * (i + 1),
               1000.0 * (i + m + 1));
        }
        // The middle member has no trades. In group 0 the others trade rb2410 at both 100 and
        // 99.5, so one instrument has trades at two prices.
        if (m != 1) Trade(a, kInstruments[(g + m) % 5], 1 + m, 100 + 10 * g);
        if (m == 2) Trade(a, "rb2410", 3, 99.5);
        group->m_vecMembers.push_back(&a);
      }
      groups.push_back(std::move(group));
    }
    int objId = 0;
    // Each rule takes the next object id, so no two rules of a book share one. The ids are part of
    // the compared text, which works because both books add their rules in the same order.
    auto add = [&](int plan, int type, const char* code, int objType, double warning, double forceClose,
                   int valTyp = 1, int valCtr = 1) {
      RiskPlanField r = PlanRecord(plan, ("plan" + std::to_string(plan)).c_str(), type, ++objId, code, objType,
                                   warning, forceClose);
      r.ValTyp = valTyp;
      r.ValCtr = valCtr;
      r.DirTyp = 3;
      CopyText(r.ClassArray, "12");
      frame.store.AddRiskPlan(r);
    };
    for (int plan : {7, 9}) {
      for (int type : {3, 4, 5, 7, 8}) {
        // The one threshold that differs between the two plans: 3.5 for plan 7 and 4.5 for plan 9.
        add(plan, type, "all", 1, 0.5 * plan, 0);
        add(plan, type, "SHFE", 1, 1000, 0, 2);
        add(plan, type, "rb2410", 1, 3, 5000);
        add(plan, type, "1", 3, 1, 0);
      }
      for (int type : {10, 11, 12, 13, 15, 16, 20, 21, 22, 23, 24, 27, 26, 29}) {
        add(plan, type, "", 4, 10, 20000, type % 2 + 1);
        add(plan, type, "rb", 2, 5, 0);
        add(plan, type, "1", 3, 50, 0, 2, 2);
      }
      for (int type : {1, 2, 6, 9}) {
        add(plan, type, "all", 1, 4, 8, 2, 2);
        add(plan, type, "rb", 2, 2, 0);
      }
    }
    for (int type : {30, 31, 32}) {
      add(8, type, "all", 1, 0.2, 5, 1);
      add(8, type, "SHFE", 1, 0.5, 1000, 2);
      add(8, type, "rb2410", 1, 0.1, 2, 1);
    }
    add(8, 5, "all", 1, 1, 0);
  }

  PositionInfo* Hold(RealAccount& account, const char* instrumentId, char direction, int volume, double margin,
                     double marketValue) {
    InvestorPositionField r{};
    CopyText(r.InvestorID, account.accountId.c_str());
    CopyText(r.BrokerID, "0001");
    CopyText(r.InstrumentID, instrumentId);
    r.HedgeFlag = '1';
    r.Direction = direction;
    r.Volume = volume;
    r.Margin = margin;
    std::unique_ptr<PositionInfo> position = PositionInfo::FromInvestorPosition(r);
    position->MarketValue = marketValue;
    PositionInfo* held = position.get();
    // The market value must be in place by now. With release this book gives up ownership; the
    // returned pointer is only for looking at the position.
    account.AddPosition(position.release());
    return held;
  }

  void Trade(RealAccount& account, const char* instrumentId, int volume, double price) {
    TradeField t{};
    CopyText(t.InstrumentID, instrumentId);
    CopyText(t.InvestorID, account.accountId.c_str());
    CopyText(t.BrokerID, "0001");
    // Counts up here, and the order id below reuses the same number, so these two lines must keep
    // their order. The counter runs across all accounts of the book.
    CopyText(t.TradeID, std::to_string(++trades).c_str());
    CopyText(t.OrderSysID, std::to_string(trades).c_str());
    t.Volume = volume;
    t.Price = price;
    t.Direction = '0';
    account.AddSubTrade(t);
  }
  int trades = 0;

  // Opens the passes of all groups before the first quote and closes them after the last, so
  // groups on the same plan have passes open at the same time.
  void Batch(const std::vector<DepthMarketData>& quotes, bool pass) {
    for (auto& group : groups) {
      if (pass) group->BeginCheckPass();
    }
    for (const DepthMarketData& quote : quotes) {
      for (size_t i = 0; i < std::size(kInstruments); ++i) {
        if (std::strcmp(kInstruments[i], quote.InstrumentID) != 0) continue;
        for (auto& group : groups) group->CheckRiskPlan(quote.InstrumentID, kProducts[i], "10:00:00", quote);
      }
    }
    for (auto& group : groups) {
      if (pass) group->EndCheckPass();
    }
  }

  // Unlike Batch, each group's pass is closed before the next group's opens, so passes are also
  // tried one after another.
  void Refresh(bool pass) {
    for (auto& group : groups) {
      if (pass) group->BeginCheckPass();
      for (const char* id : kInstruments) {
        group->CheckPositionVolumeRules(id);
        group->CheckExposureMarginRules(id);
        group->CheckAdverseVolumeRules(id);
        group->UpdatePositionValue(id);
        group->UpdateExposureVolume(id);
        group->UpdateAdversePosValue(id);
      }
      if (pass) group->EndCheckPass();
    }
  }

  // Every posted line and mark, in order, as text.
  std::vector<std::string> Take() {
    // Posted lines reach the view only when the queue is pumped; without this they would turn up
    // in a later step's output.
    WndSystem::Queue().Pump();
    std::vector<std::string> out;
    for (const auto& row : frame.planView.rows) {
      const RiskPlanItem& i = *row.item;
      char text[320];
      // Twelve significant digits: values that differ only beyond that count as equal.
      std::snprintf(text, sizeof text, "%s|%d|%d|%d|%s|%.12g|%d|%.12g|%.12g|%d|%g|%g|%d", i.m_GroupName,
                    i.m_RiskPlanId, i.m_RiskRuleType, i.m_RiskObjID, i.m_Instrument, i.m_CurrentValue, i.m_RiskLevel,
                    i.m_LongAdverseValue, i.m_ShortAdverseValue, i.m_MotherType, i.m_WarningAmount,
                    i.m_ForceCloseAmount, i.m_ValueType);
      out.push_back(text);
    }
    frame.planView.rows.clear();
    // Marks follow all lines, so the order is compared within each kind but not between a line and
    // a mark.
    for (std::string& mark : frame.marks) out.push_back("mark " + mark);
    frame.marks.clear();
    return out;
  }
};

class GroupCheckPass : public GroupChecksTest {};

TEST_F(GroupCheckPass, APassPostsTheSameLinesAndMarksAsTheChecksWithoutOne) {
  Book plain(m_instruments, m_log.get());
  Book passed(m_instruments, m_log.get());
  // The limits are 103 and 97 for each quote, so a last price of 97 sits on the lower limit, 103
  // on the upper one, and 96 lies below the range.
  auto quote = [](const char* id, double last) { return Quote(id, 100, 103, 97, last); };
  std::vector<std::vector<std::string>> outputs[2];
  for (int run = 0; run < 2; ++run) {
    Book& book = run == 0 ? plain : passed;
    const bool pass = run == 1;
    auto& out = outputs[run];
    // The clock is shared by both runs. The first ends at 15:10, so it must be set back or the
    // second book would start in another session time.
    SetServerTime("10:00:00");
    book.Batch({quote("rb2410", 97), quote("IF2409", 101), quote("m2409", 99), quote("rb2501", 98)}, pass);
    out.push_back(book.Take());
    book.Refresh(pass);
    out.push_back(book.Take());
    // The same prices again, then other moves: mostly nothing to post.
    book.Batch({quote("rb2410", 97), quote("rb2501", 102.5), quote("rb2410", 99.5)}, pass);
    out.push_back(book.Take());
    // Positions and money change between passes.
    RealAccount& a = *book.accounts[1];
    // Accounts lie three to a group: index 1 is the middle member of group 0, and index 4 below is
    // that of group 1.
    book.Hold(a, "rb2410", '0', 40, 4000, 90000);
    book.accounts[4]->commission = 900;
    // Negative equity here and a zero total net value below take the group's money to edge values
    // in the middle of the script.
    book.groups[1]->m_dDynamicEquity = -10;
    book.groups[0]->m_dTotalNetValue = 0;
    book.Batch({quote("T2409", 100.5), quote("rb2410", 96), quote("m2409", 103)}, pass);
    out.push_back(book.Take());
    // Repost flags set by the view, then the clock moves into the close windows.
    for (int plan : {7, 8, 9}) {
      // The flags sit in the plan, not in the group: groups 0 and 1 meet the same flags of plan 7,
      // and all three groups those of plan 8.
      for (uint8_t& flag : book.frame.store.GetRiskPlan(plan)->m_RepostFlags) flag = 1;
    }
    book.Refresh(pass);
    book.Batch({quote("IF2409", 100), quote("rb2410", 96)}, pass);
    out.push_back(book.Take());
    // rb2410 stays at 96 from the batch before this through the 15:10 one, so for that instrument
    // only the clock moves.
    SetServerTime("14:55:00");
    book.Batch({quote("rb2410", 96), quote("T2409", 99)}, pass);
    out.push_back(book.Take());
    SetServerTime("15:10:00");
    book.Batch({quote("rb2410", 96), quote("m2409", 103)}, pass);
    out.push_back(book.Take());
    // Zero is where the group's two net value bands meet; until now it stood at 1.0.
    book.groups[2]->m_dUnitNetValue = 0;
    book.Refresh(pass);
    out.push_back(book.Take());
  }
  // Must stop the test on a mismatch, since the loop below indexes both outputs by the same step.
  ASSERT_EQ(outputs[0].size(), outputs[1].size());
  size_t lines = 0;
  for (size_t step = 0; step < outputs[0].size(); ++step) {
    EXPECT_EQ(outputs[0][step], outputs[1][step]) << "step " << step;
    lines += outputs[0][step].size();
  }
  // Two empty outputs would compare equal, so the match only means something if enough was posted.
  EXPECT_GT(lines, 100u);         // the script posts plenty
  // Index 2 is the batch that starts by repeating the rb2410 price of index 0.
  EXPECT_LT(outputs[0][2].size(), outputs[0][0].size());  // and repeats post less
}

}  // namespace
