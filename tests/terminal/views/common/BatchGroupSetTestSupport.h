#pragma once
// The batch-group settings over the application's real stores and an
// upgraded config.dat: operation accounts A01 A02 B10 a03, fund accounts
// F01 F02 f03 (brokers 9999, 8888, 9999), and the groups G1 {B10} and
// g2 {A02 A01}, G1 {f03} and g2 {F02 F01}, saved. Names run through a scripted name
// input; views in panes 1 and 2 record the commit's calls with what the
// store and the table held at each.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BatchAccountGroup.h"
#include "CBatchGroupSetDlg.h"
#include "CNameInputDlg.h"
#include "DockedView.h"
#include "KelvoPrompt.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordingMainFrame.h"
#include "ViewsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"

using Texts = std::vector<std::string>;

class BatchGroupStores {
 public:
  explicit BatchGroupStores(ConfigDB* db)
      : operation(std::make_unique<VirtualAccountManager>(nullptr, db)),
        fund(std::make_unique<RealAccountManager>(nullptr, db)) {
    for (const char* id : {"A01", "A02", "B10", "a03"}) AddOperation(id);
    const char* fundIds[][2] = {{"F01", "9999"}, {"F02", "8888"}, {"f03", "9999"}};
    for (const auto& ids : fundIds) AddFund(ids[0], ids[1]);
    SetAppVirtualAccountManager(operation.get());
    SetAppRealAccountManager(fund.get());
  }
  ~BatchGroupStores() {
    SetAppVirtualAccountManager(nullptr);
    SetAppRealAccountManager(nullptr);
  }
  void AddOperation(const char* id) {
    auto* account = new VirtualAccount(nullptr, nullptr);
    account->accountId = id;
    operation->AddVirtualAccount(account);
  }
  void AddFund(const char* id, const char* broker) {
    auto* account = new RealAccount(nullptr);
    account->accountId = id;
    account->brokerId = broker;
    fund->AddRealAccount(account);
  }
  // G1 and g2 in both stores, saved to both tables.
  void AddGroups() {
    VirtualBatchAccountGroup g1, g2;
    g1.name = "G1";
    g1.AddAccountById("B10");
    g2.name = "g2";
    g2.AddAccountById("A02");
    g2.AddAccountById("A01");
    operation->AddBatchGroup(g1);
    operation->AddBatchGroup(g2);
    BatchAccountGroup f1, f2;
    f1.name = "G1";
    f1.AddAccountByIds("f03", "9999");
    f2.name = "g2";
    f2.AddAccountByIds("F02", "8888");
    f2.AddAccountByIds("F01", "9999");
    fund->AddBatchGroup(f1);
    fund->AddBatchGroup(f2);
    operation->SaveBatchGroups();
    fund->SaveBatchGroups();
  }
  // "name: member member" per stored group, in the store's order.
  Texts Groups(int mode) const {
    Texts out;
    if (mode == CBatchGroupSetDlg::kFundMode) {
      for (const auto& [name, group] : fund->GetBatchGroups()) {
        std::string line = name + ":";
        for (const RealAccount* account : group->members) line += std::string(" ") + account->accountId.c_str();
        out.push_back(line);
      }
    } else {
      for (const auto& [name, group] : operation->GetBatchGroups()) {
        std::string line = name + ":";
        for (const VirtualAccount* account : group->members) line += std::string(" ") + account->accountId.c_str();
        out.push_back(line);
      }
    }
    return out;
  }
  std::unique_ptr<VirtualAccountManager> operation;
  std::unique_ptr<RealAccountManager> fund;
};

// Records the commit's calls: "name [store groups] rows=<table rows>".
class CommitRecordingView : public DockedView {
 public:
  CommitRecordingView(std::vector<std::string>& calls, const BatchGroupStores& stores,
                      std::function<Texts()> tableRows)
      : m_calls(calls), m_stores(stores), m_tableRows(std::move(tableRows)) {}
  void ReloadBatchGroups() override { Record("ReloadBatchGroups", CBatchGroupSetDlg::kFundMode); }
  void DestroyGroupButtons() override { Record("DestroyGroupButtons", CBatchGroupSetDlg::kOperationMode); }
  void RebuildBatchView() override { Record("RebuildBatchView", CBatchGroupSetDlg::kOperationMode); }

 private:
  void Record(const char* call, int mode) {
    std::string line = call;
    for (const std::string& group : m_stores.Groups(mode)) line += " [" + group + "]";
    line += " rows=" + std::to_string(m_tableRows().size());
    m_calls.push_back(line);
  }
  std::vector<std::string>& m_calls;
  const BatchGroupStores& m_stores;
  std::function<Texts()> m_tableRows;
};

// Answers the name inputs in order with typed texts through the real checks;
// an input beyond the script is cancelled. Keeps the presets shown.
class ScriptedNames {
 public:
  void Type(const std::string& text) { m_texts.push_back(text); }
  CBatchGroupSetDlg::NameInputRunner Runner() {
    return [this](CNameInputDlg& input) {
      input.OnInitDialog();
      presets.push_back(input.GetEditText());
      if (m_texts.empty()) return CNameInputDlg::kIdCancel;
      input.SetEditText(m_texts.front());
      m_texts.pop_front();
      return input.OnOK() ? CNameInputDlg::kIdOk : CNameInputDlg::kIdCancel;
    };
  }
  Texts presets;

 private:
  std::deque<std::string> m_texts;
};
