#pragma once
// What the product-group pane's tests share: config.dat as the upgrader makes
// it, fund accounts with group links, a frame whose group services record
// what the groups and the view call on them, and the view made and
// initialised as the frame makes it (registered as pane 13 first).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CRealGroupView.h"
#include "CommonHelpers.h"
#include "FundPositionInstruments.h"
#include "GroupFrame.h"
#include "InstrumentManager.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "RiskPlanItem.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace grouptest {

// The risk-plan view: the products that lost their shares, in order, and
// with lists set a window listing every line, which keeps what is posted to it.
class PlanViewDouble : public RiskPlanViewHost, public WndReceiver {
 public:
  WndHandle GetWindow() const override { return lists ? registration.GetHandle() : 0; }
  RiskPlanItem* FindItem(const RiskPlanItem&) const override { return lists ? &listed : nullptr; }
  RiskPlanItem* FindItemTwo(const char*, int32_t, int32_t, int32_t) const override { return lists ? &listed : nullptr; }
  void AddNetValueProduct(const char* name) override { products.push_back(name); }
  // "message group plan type object value" per posted line.
  void OnWndMessage(WndMessage& message) override {
    auto item = message.record.Take<RiskPlanItem>();
    if (item == nullptr) return;
    char line[256];
    std::snprintf(line, sizeof line, "%u %s %d %d %s %.6f", message.message, item->m_GroupName, item->m_RiskPlanId,
                  item->m_RiskRuleType, item->m_Instrument, item->m_CurrentValue);
    posted.push_back(line);
  }
  std::vector<std::string> products;
  bool lists = false;
  mutable RiskPlanItem listed;
  std::vector<std::string> posted;
  WndRegistration registration{this};
};

// The frame's group services, as the main frame answers them: the group view
// is pane 13's view.
class GroupFrameDouble : public GroupFrame, public RiskAccountViewHost {
 public:
  explicit GroupFrameDouble(const RecordingMainFrame& frame) : m_frame(frame) {}
  GroupViewHost* GetGroupView() const override { return dynamic_cast<GroupViewHost*>(m_frame.GetView(13)); }
  RiskPlanViewHost* GetRiskPlanView() const override { return const_cast<PlanViewDouble*>(&planView); }
  RiskAccountViewHost* GetRiskAccountView() const override { return const_cast<GroupFrameDouble*>(this); }
  void SetProductRuleRisk(const char* name, int kind, int level) override {
    marks.push_back(std::string(name) + ":" + std::to_string(kind) + ":" + std::to_string(level));
  }
  PlanViewDouble planView;
  std::vector<std::string> marks;

 private:
  const RecordingMainFrame& m_frame;
};

// The fund-account view's instruments, and who asked for them.
class FundInstrumentsDouble : public FundPositionInstruments {
 public:
  void GetAllPositionInstruments(std::vector<std::string>& out) const override {
    asked.push_back("*");
    out.insert(out.end(), all.begin(), all.end());
  }
  void GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& out) const override {
    asked.push_back(groupName);
    const auto found = byGroup.find(groupName);
    if (found != byGroup.end()) out.insert(out.end(), found->second.begin(), found->second.end());
  }
  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> byGroup;
  mutable std::vector<std::string> asked;
};

class GroupViewFrame : public RecordingMainFrame {
 public:
  GroupFrame* GetGroupFrame() const override { return const_cast<GroupFrameDouble*>(&groups); }
  FundPositionInstruments* GetFundPositionInstruments() const override {
    return const_cast<FundInstrumentsDouble*>(&instruments);
  }
  GroupFrameDouble groups{*this};
  FundInstrumentsDouble instruments;
};

// Public, so the edge-case table's entries reach it.
class GroupViewTest : public UpgradedConfigTest {
 public:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
  }
  void TearDown() override {
    m_frame.views.clear();
    m_view.reset();
    m_accounts.reset();
    m_instruments.reset();
    m_system.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  // A fund account with links to the groups given as (name, id).
  RealAccount* AddAccount(const char* id, const std::vector<std::pair<const char*, int>>& links,
                          double equity = 0, double margin = 0) {
    auto* account = new RealAccount(m_instruments.get());
    account->accountId = id;
    account->brokerId = "0001";
    account->dinamicProfit = equity;
    account->margin = margin;
    for (const auto& [name, groupId] : links) {
      AccountGroupField link{};
      CopyText(link.InvestorID, id);
      CopyText(link.BrokerID, "0001");
      link.GroupID = groupId;
      CopyText(link.GroupName, name);
      CopyText(link.Alias, (std::string(name) + "-alias").c_str());
      account->AddGroupLink(link);
    }
    m_accounts->AddRealAccount(account);
    return m_accounts->FindRealAccount(id);
  }
  void SetSystemValue(int id, int value) {
    ASSERT_EQ(m_db->Execute(("delete from systemconfig where id=" + std::to_string(id)).c_str()), 0);
    ASSERT_EQ(m_db->Execute(("insert into systemconfig(id,value,valuestr) values(" + std::to_string(id) + "," +
                             std::to_string(value) + ",' ')")
                                .c_str()),
              0);
  }
  // The settings as the dialog stored them.
  void ReloadSettings() { m_system->Load(m_db.get(), m_log.get()); }
  void Execute(const std::string& sql) { ASSERT_EQ(m_db->Execute(sql.c_str()), 0) << sql; }
  void Pin(const char* name, int number) {
    ASSERT_EQ(m_db->Execute(("insert into AccountSort(panelid,accountid,number) values(16,'" + std::string(name) +
                             "'," + std::to_string(number) + ")")
                                .c_str()),
              0);
  }
  void SetColumnVisible(const char* caption, bool visible) {
    ASSERT_EQ(m_db->Execute(("update listscolumns set isvisible=" + std::to_string(visible ? 1 : 0) +
                             " where listid=16 and ExtenName='" + caption + "'")
                                .c_str()),
              0);
  }

  void MakeView() {
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    RealGroupViewContext context;
    context.frame = &m_frame;
    context.accounts = m_accounts.get();
    context.db = m_db.get();
    context.systemConfig = m_system.get();
    context.publicData = &m_public;
    context.log = m_log.get();
    context.instruments = m_instruments.get();
    context.cacheCenter = m_cacheCenter;
    context.monitorApi = m_monitorApi;
    m_view = std::make_unique<CRealGroupView>(context);
    m_frame.views[13] = m_view.get();
    m_view->OnInitialUpdate();
  }

  // The group names of the rows in display order.
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    ReportTable* table = m_view->GetTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      names.push_back(CRealGroupView::GroupOf(table->GetRow(i))->m_strGroupName.c_str());
    return names;
  }
  ReportCell* Cell(const char* group, int column) const {
    ReportRow* row = CRealGroupView::RowOf(m_view->FindGroup(group));
    return row != nullptr ? row->FindCell(m_view->GetSlot(column)) : nullptr;
  }
  std::string Text(const char* group, int column) const {
    ReportCell* cell = Cell(group, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }

  // A record of the group with the given key and id.
  static AccountGroupMoneyField Record(const char* key, int groupId = 0) {
    AccountGroupMoneyField r{};
    r.GroupID = groupId;
    CopyText(r.GroupKey, key);
    return r;
  }
  // Hands the records to the view as the session's push does.
  void Push(const std::vector<AccountGroupMoneyField>& records) {
    InvestorMoneyList list;
    for (const auto& r : records) list.UpsertGroupMoney(r);
    m_view->OnReciveGroupMoney(list);
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<RealAccountManager> m_accounts;
  std::unique_ptr<SystemConfigManager> m_system;
  PublicData m_public;
  GroupViewFrame m_frame;
  CTradeCacheCenter* m_cacheCenter = nullptr;
  MonitorApi* m_monitorApi = nullptr;
  std::unique_ptr<CRealGroupView> m_view;
};

}  // namespace grouptest
