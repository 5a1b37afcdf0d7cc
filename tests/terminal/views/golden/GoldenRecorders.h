#pragma once
// What the golden runs record besides the grids: the windows of the panes'
// neighbours, which note each message posted to them, and the accounts-at-risk
// receiver, which notes each raised and cleared risk in order before it hands
// the event on. Accounts and other objects appear by name.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AccountDetailView.h"
#include "AccountKey.h"
#include "AccountRiskEvent.h"
#include "AccountRiskReceiver.h"
#include "CancelTimesInfo.h"
#include "DepthMarketData.h"
#include "GoldenBooks.h"
#include "GoldenDump.h"
#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "WndMessage.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace golden {

// A message handed to a view's window as the queue would hand it.
inline void Deliver(WndReceiver& view, WndHandle wnd, uint32_t message, WndPayload record = WndPayload(),
                    intptr_t wParam = 0) {
  WndMessage delivered{wnd, message, wParam, 0, std::move(record)};
  view.OnWndMessage(delivered);
}

// Lines noted since the test last took them.
class EventLog {
 public:
  explicit EventLog(const ObjectNames& names) : m_names(names) {}
  void Add(const std::string& line) { m_lines.push_back(line); }
  const ObjectNames& Names() const { return m_names; }
  std::vector<std::string> Take() { return std::move(m_lines); }

 private:
  const ObjectNames& m_names;
  std::vector<std::string> m_lines;
};

// A neighbour's window: "<window> <message> w=<wParam> l=<lParam> <record>".
class PostedWindow : public WndReceiver {
 public:
  PostedWindow(const char* name, EventLog& log) : m_name(name), m_log(log), m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    char head[96];
    std::snprintf(head, sizeof head, "%s %" PRIu32 " w=", m_name, message.message);
    m_log.Add(head + m_log.Names().OfValue(message.wParam) + " l=" + m_log.Names().OfValue(message.lParam) +
              RecordText(message.record));
  }

 private:
  static std::string RecordText(WndPayload& record) {
    char text[160];
    if (auto* position = record.Get<PositionInfo>()) {
      std::snprintf(text, sizeof text, " position %s/%s%c volume=%d", position->AccountID, position->InstrumentID,
                    position->Direction, position->Volume);
    } else if (auto* quote = record.Get<DepthMarketData>()) {
      std::snprintf(text, sizeof text, " quote %s %.4f volume=%d", quote->InstrumentID, quote->LastPrice,
                    quote->Volume);
    } else if (auto* times = record.Get<CancelTimesInfo>()) {
      std::snprintf(text, sizeof text, " cancels %s %s %d", times->AccountID, times->InstrumentID,
                    times->GetCancelTimes());
    } else if (auto* key = record.Get<AccountKey>()) {
      std::snprintf(text, sizeof text, " key %s/%s", key->accountId.c_str(), key->brokerId.c_str());
    } else if (auto* words = record.Get<Kelvo_String>()) {
      std::snprintf(text, sizeof text, " text %s", words->c_str());
    } else {
      return record.HasRecord() ? " record" : "";
    }
    return text;
  }

  const char* m_name;
  EventLog& m_log;
  WndRegistration m_registration;
};

// "+<kind> <account> <instrument>" for a raise, "-..." for a clear; the event
// then goes to next (the real pane), or is freed without one.
class RiskLog : public AccountRiskReceiver {
 public:
  explicit RiskLog(EventLog& log, AccountRiskReceiver* next = nullptr) : m_log(log), m_next(next) {}
  void SetNext(AccountRiskReceiver* next) { m_next = next; }
  void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) override {
    Note('+', *event);
    if (m_next != nullptr) m_next->OnReciveRisk(std::move(event));
  }
  void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) override {
    Note('-', *event);
    if (m_next != nullptr) m_next->OnReciveRiskCancel(std::move(event));
  }

 private:
  void Note(char sign, const AccountRiskEvent& event) {
    char text[160];
    int used = std::snprintf(text, sizeof text, "risk %c%d type=%d ", sign, event.Kind, event.AccountType);
    if (event.InstrumentID[0] != '\0')
      used += std::snprintf(text + used, sizeof text - used, "instrument=%.31s ", event.InstrumentID);
    if (event.AccountID[0] != '\0') std::snprintf(text + used, sizeof text - used, "id=%.50s ", event.AccountID);
    m_log.Add(text + m_log.Names().Of(event.Account));
  }

  EventLog& m_log;
  AccountRiskReceiver* m_next;
};

// What every golden run keeps: the names of its objects, what it noted and its dump.
struct Run {
  ObjectNames names;
  EventLog events{names};
  ModelDump dump;
  // The whole text of the demo book's run, the digest of the generated one's,
  // against <pane>_demo.golden or <pane>_generated.golden.
  void Expect(const std::string& pane, BookKind kind) const {
    if (kind == BookKind::Demo) return ExpectGolden(pane + "_demo.golden", dump.Text());
    ExpectGolden(pane + "_generated.golden", dump.Digest(), [this] { return dump.Text(); });
  }
};

// Hands out what a list that only grows gained since the last call.
template <class T>
class NewEntries {
 public:
  // The list is borrowed and must outlive this object.
  explicit NewEntries(const std::vector<T>& all) : m_all(all) {}
  std::vector<T> Take() {
    std::vector<T> added(m_all.begin() + static_cast<std::ptrdiff_t>(m_seen), m_all.end());
    m_seen = m_all.size();
    return added;
  }

 private:
  const std::vector<T>& m_all;
  size_t m_seen = 0;
};

// A context menu's items, "menu <name>: <command> <text> <bitmap>" each.
template <class Items>
void NoteMenu(EventLog& log, const std::string& name, const Items& items) {
  if (items.empty()) log.Add("menu " + name + ": none");
  for (const auto& item : items)
    log.Add("menu " + name + ": " + std::to_string(item.command) + " " + item.text + " " + std::to_string(item.bitmap));
}

// The account-detail view showing one account: notes each position row it is
// told to refresh.
class ShownAccount : public AccountDetailView {
 public:
  explicit ShownAccount(EventLog& log) : m_log(log) {}
  RealAccount* GetShownRealAccount() const override { return fund; }
  VirtualAccount* GetShownVirtualAccount() const override { return operation; }
  void OnRealPositionChanged(PositionInfo* position) override {
    m_log.Add(std::string("detail repaints ") + position->InstrumentID + position->Direction);
  }
  RealAccount* fund = nullptr;
  VirtualAccount* operation = nullptr;

 private:
  EventLog& m_log;
};

}  // namespace golden
