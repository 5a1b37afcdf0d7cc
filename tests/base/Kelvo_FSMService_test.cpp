/*
 * Checks a state machine service that takes events for an object, looks up a rule in the object's
 * current state and calls handlers on the way to the next state. A recording object turns each
 * handler call into a line of text, and a log function collects the service's messages, so a test
 * compares whole sequences. The log lines live in globals that the fixture clears before each
 * test. Tests set up states and rules first and then send events; the first event also puts the
 * object into the nameless first state.
 */
#include "Kelvo_FSMService.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared by the tests, because the log function is a plain function and has no object to write to.
std::vector<std::string> g_lines;
int g_otherLevels = 0;

// Formats into 512 bytes, where a longer line would be cut, and stores a copy. Levels other than
// -1 are only counted here; TearDown checks the count.
void CaptureLog(int level, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (level != -1) ++g_otherLevels;
  g_lines.push_back(text);
}

// Tells no state from the first state, whose name is empty: null gives -, the first state gives
// <>.
std::string NameOf(Kelvo_FSM_State* state) {
  return state ? std::string("<") + state->GetStateName() + ">" : std::string("-");
}

// Records every handler call as "tag event param previous current next".
class Recorder : public Kelvo_FSM_Object {
 public:
  // Appears as 0x0000002a at the start of the log lines about this object.
  uint32_t GetObjectId() override { return 0x2a; }

  // Each Tag makes a member function of its own, so the record shows which registered handler ran,
  // though all share this body.
  template <int Tag>
  void On(const char* text, uint32_t event, int32_t param, void* userData, Kelvo_FSM_State* previous,
          Kelvo_FSM_State* current, Kelvo_FSM_State* next) {
    char eventText[32];
    // Integer events are recorded in hexadecimal without leading zeros, unlike the eight digits in
    // the log.
    snprintf(eventText, sizeof eventText, "0x%x", event);
    // An integer event has no text and a text event has id 0.
    std::string what = text ? std::string(text) + (event == 0 ? "" : "!id") : std::string(eventText);
    // For tag 0, event 0x10 and parameter 1, on the way from A to B with the first state before A,
    // this gives: rule 0x10 1 <> <A> <B>.
    m_calls.push_back(TagName(Tag) + " " + what + " " + std::to_string(param) + " " + NameOf(previous) + " " +
                      NameOf(current) + " " + NameOf(next));
    // Lets a test see that the caller's pointer reaches the handler unchanged.
    m_lastUserData = userData;
  }

  static std::string TagName(int tag) {
    // Indexed by Tag, so a new handler needs its name at the same position.
    static const char* const names[] = {"rule",   "exit", "enter",      "forced", "exact", "range",
                                        "range2", "any",  "unexpected", "wide",   "later"};
    return names[tag];
  }

  std::vector<std::string> m_calls;
  void* m_lastUserData = nullptr;
};

const Kelvo_FSM_Handler kRule = Kelvo_FSM_HandlerOf(&Recorder::On<0>);
const Kelvo_FSM_Handler kExit = Kelvo_FSM_HandlerOf(&Recorder::On<1>);
const Kelvo_FSM_Handler kEnter = Kelvo_FSM_HandlerOf(&Recorder::On<2>);
const Kelvo_FSM_Handler kForced = Kelvo_FSM_HandlerOf(&Recorder::On<3>);
const Kelvo_FSM_Handler kExact = Kelvo_FSM_HandlerOf(&Recorder::On<4>);
const Kelvo_FSM_Handler kRange = Kelvo_FSM_HandlerOf(&Recorder::On<5>);
const Kelvo_FSM_Handler kRange2 = Kelvo_FSM_HandlerOf(&Recorder::On<6>);
const Kelvo_FSM_Handler kAny = Kelvo_FSM_HandlerOf(&Recorder::On<7>);
const Kelvo_FSM_Handler kUnexpected = Kelvo_FSM_HandlerOf(&Recorder::On<8>);
const Kelvo_FSM_Handler kWide = Kelvo_FSM_HandlerOf(&Recorder::On<9>);
const Kelvo_FSM_Handler kLater = Kelvo_FSM_HandlerOf(&Recorder::On<10>);

// Event 1 moves an object from the first state to A; the other states come from the test.
class FSMServiceTest : public ::testing::Test {
 protected:
  // The globals outlive a test, so they are emptied first. Event 1 gets no handler, so moving to A
  // leaves no rule record.
  void SetUp() override {
    g_lines.clear();
    g_otherLevels = 0;
    m_a = m_service.AddState("A");
    m_service.GetState(nullptr)->AddIntMsgHandle(1, nullptr, "A");
  }
  void TearDown() override { EXPECT_EQ(g_otherLevels, 0) << "the service logs at level -1 only"; }

  // Moves m_object into A and forgets what that recorded.
  void EnterA() {
    // The first message puts the object into the first state and is then looked up there, so this
    // one call ends in A.
    m_service.HandleIntMsg(1, 0, &m_object, nullptr, CaptureLog);
    // In a helper, ASSERT_EQ leaves only the helper; the calling test goes on.
    ASSERT_EQ(m_object.GetCurrentState(), m_a);
    m_object.m_calls.clear();
    g_lines.clear();
  }

  Kelvo_FSMService m_service;
  Kelvo_FSM_State* m_a = nullptr;
  Recorder m_object;
};

// The first state exists from the start, has an empty name and is reached with a null pointer.
TEST(FSMServiceStatesTest, AddStateAndGetState) {
  Kelvo_FSMService service;
  Kelvo_FSM_State* first = service.GetState(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetStateName(), "");
  EXPECT_EQ(service.GetStateCount(), 1u);
  EXPECT_EQ(service.AddState(nullptr), first);
  EXPECT_EQ(service.GetState(""), first);
  // The empty name finds the first state in GetState, but AddState refuses it; a null name gives
  // back the first state instead.
  EXPECT_EQ(service.AddState(""), nullptr);

  Kelvo_FSM_State* idle = service.AddState("空闲");
  ASSERT_NE(idle, nullptr);
  EXPECT_STREQ(idle->GetStateName(), "空闲");
  // A name already in use gives back the same state, so adding twice doesn't raise the count.
  EXPECT_EQ(service.AddState("空闲"), idle);
  EXPECT_EQ(service.GetState("空闲"), idle);
  Kelvo_FSM_State* upper = service.AddState("Run");
  EXPECT_NE(upper, service.AddState("run"));  // names are compared with case
  // The first state, 空闲, Run and run.
  EXPECT_EQ(service.GetStateCount(), 4u);
  EXPECT_EQ(service.GetState("Nowhere"), nullptr);
  EXPECT_EQ(service.GetState("RUN"), nullptr);
}

TEST_F(FSMServiceTest, FirstMessageEntersTheFirstStateBeforeTheLookup) {
  Kelvo_FSM_State* first = m_service.GetState(nullptr);
  first->SetStateEnterHandler(kEnter);
  int data = 0;
  EXPECT_EQ(m_object.GetCurrentState(), nullptr);
  // 0x10 has no rule, yet the message still enters the first state and runs its enter handler
  // before it is dropped.
  m_service.HandleIntMsg(0x10, 3, &m_object, &data, CaptureLog);
  EXPECT_EQ(m_object.GetCurrentState(), first);
  EXPECT_EQ(m_object.GetPreviousState(), nullptr);
  // There is no previous state and no next one, while the current state is already the first.
  EXPECT_EQ(m_object.m_calls, std::vector<std::string>{"enter 0x10 3 - <> -"});
  EXPECT_EQ(m_object.m_lastUserData, &data);
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "0x0000002a 在状态(),收到事件(0x00000010:3)",
                         "0x0000002a 在状态(),收到事件(0x00000010:3),没有对应处理规则，事件被丢弃",
                     }));

  // Only the first message enters; an unknown text event is dropped the same way.
  m_object.m_calls.clear();
  g_lines.clear();
  m_service.HandleStringMsg("撤单", -7, &m_object, nullptr, CaptureLog);
  // The object already has a state, so the enter handler doesn't run a second time.
  EXPECT_TRUE(m_object.m_calls.empty());
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "0x0000002a 在状态(),收到事件(撤单:-7)",
                         "0x0000002a 在状态(),收到事件(撤单:-7),没有对应处理规则，事件被丢弃",
                     }));
}

TEST_F(FSMServiceTest, TransitionRunsHandlerExitAndEnterInOrder) {
  Kelvo_FSM_State* b = m_service.AddState("B");
  m_a->AddIntMsgHandle(0x10, 1, kRule, "B");
  m_a->SetStateExitHandler(kExit);
  b->SetStateEnterHandler(kEnter);
  b->AddStrMsgHandle("back", kRule, "A");
  EnterA();

  int data = 0;
  m_service.HandleIntMsg(0x10, 1, &m_object, &data, CaptureLog);
  // The object changes state between the exit and the enter handler. Rule and exit still see A as
  // current and B as next; enter sees A as previous and B as both current and next.
  EXPECT_EQ(m_object.m_calls, (std::vector<std::string>{
                                  "rule 0x10 1 <> <A> <B>",
                                  "exit 0x10 1 <> <A> <B>",
                                  "enter 0x10 1 <A> <B> <B>",
                              }));
  EXPECT_EQ(m_object.m_lastUserData, &data);
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "0x0000002a 在状态(A),收到事件(0x00000010:1)",
                         "0x0000002a 状态迁移(A)---(0x00000010:1)-->B",
                     }));
  EXPECT_EQ(m_object.GetCurrentState(), b);
  EXPECT_EQ(m_object.GetPreviousState(), m_a);

  m_object.m_calls.clear();
  g_lines.clear();
  // A text event takes the same path, and the log shows its text where an integer event shows
  // eight hex digits.
  m_service.HandleStringMsg("back", 5, &m_object, nullptr, CaptureLog);
  // B has no exit handler and A no enter handler.
  EXPECT_EQ(m_object.m_calls, std::vector<std::string>{"rule back 5 <A> <B> <A>"});
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "0x0000002a 在状态(B),收到事件(back:5)",
                         "0x0000002a 状态迁移(B)---(back:5)-->A",
                     }));
  EXPECT_EQ(m_object.GetCurrentState(), m_a);
  EXPECT_EQ(m_object.GetPreviousState(), b);
}

// Covers what the next-state name means: empty for staying, null for the first state, the state's
// own name, and a name that doesn't exist.
TEST_F(FSMServiceTest, NextStateArgument) {
  struct Case {
    const char* next;
    const char* endsIn;  // null: the first state
    std::vector<std::string> calls;
    std::vector<std::string> lines;
  };
  // Where the object stays in A by an empty name or its own, the rule and exit handlers run with
  // no next state and no enter handler follows. The missing target is noticed before the handlers
  // run, so its call list is empty.
  const std::vector<Case> cases = {
      {"", "A", {"rule 0x20 0 <> <A> -", "exit 0x20 0 <> <A> -"}, {"0x0000002a 在状态(A),收到事件(0x00000020:0)"}},
      {nullptr,
       nullptr,
       {"rule 0x20 0 <> <A> <>", "exit 0x20 0 <> <A> <>", "enter 0x20 0 <A> <> <>"},
       {"0x0000002a 在状态(A),收到事件(0x00000020:0)", "0x0000002a 状态迁移(A)---(0x00000020:0)-->"}},
      // A rule leading to its own state is no transition.
      {"A", "A", {"rule 0x20 0 <> <A> -", "exit 0x20 0 <> <A> -"}, {"0x0000002a 在状态(A),收到事件(0x00000020:0)"}},
      // A missing target calls nothing.
      {"Nowhere",
       "A",
       {},
       {"0x0000002a 在状态(A),收到事件(0x00000020:0)",
        "0x0000002a 在状态(A),收到事件(0x00000020:0),规则错误，没有找到对应的下一状态(Nowhere)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next ? c.next : "(null)");
    // A service of its own for each case, so that rules for 0x20 don't pile up.
    Kelvo_FSMService service;
    Kelvo_FSM_State* a = service.AddState("A");
    service.GetState(nullptr)->AddIntMsgHandle(1, nullptr, "A");
    service.GetState(nullptr)->SetStateEnterHandler(kEnter);
    a->AddIntMsgHandle(0x20, kRule, c.next);
    a->SetStateExitHandler(kExit);
    a->SetStateEnterHandler(kEnter);
    Recorder object;
    service.HandleIntMsg(1, 0, &object, nullptr, CaptureLog);
    object.m_calls.clear();
    g_lines.clear();
    service.HandleIntMsg(0x20, 0, &object, nullptr, CaptureLog);
    EXPECT_EQ(object.m_calls, c.calls);
    EXPECT_EQ(g_lines, c.lines);
    // A null endsIn goes through GetState(nullptr), which gives the first state.
    EXPECT_EQ(object.GetCurrentState(), service.GetState(c.endsIn));
    // Resolution is remembered: the same message gives the same outcome again.
    object.m_calls.clear();
    g_lines.clear();
    service.HandleIntMsg(0x20, 0, &object, nullptr, CaptureLog);
    // The null case has left A, and the first state has no rule for 0x20, so a repeat there would
    // be dropped.
    if (c.endsIn != nullptr) {
      EXPECT_EQ(object.m_calls, c.calls);
      EXPECT_EQ(g_lines, c.lines);
    }
  }
}

// Sets up overlapping rules and shows which wins. The order is: exact parameter, then the first
// range added that holds it, then any parameter, then the state's unexpected-event rule, then the
// service-wide rules, then dropping.
TEST_F(FSMServiceTest, IntegerRuleLookupOrder) {
  Kelvo_FSM_State* t = m_service.AddState("T");
  m_a->AddIntMsgHandle(7, 15, kExact, "");
  m_a->AddIntMsgHandle(7, 10, 20, kRange, "");
  m_a->AddIntMsgHandle(7, 12, 18, kRange2, "");  // later and narrower: never reached
  m_a->AddIntMsgHandle(7, kAny, "");
  m_a->AddIntMsgHandle(8, 3, kRule, "");
  m_a->AddIntMsgHandle(8, 3, kLater, "");  // takes the earlier rule's place
  m_a->SetUnExceptEventHandle(kUnexpected, "");
  // The way out of A into T, which has no unexpected-event rule, so the service-wide rules can be
  // reached there.
  m_a->AddIntMsgHandle(10, 1, kRule, "T");
  m_service.AddIntMsgHandle(9, kWide, "");
  m_service.AddIntMsgHandle(7, 15, kWide, "");
  t->AddIntMsgHandle(9, 0, kRule, "");
  // Returns 0, because A and T are both targets of a rule and the empty next names need no state.
  EXPECT_EQ(m_service.FinishAndCheck(CaptureLog), 0);
  EnterA();

  struct Case {
    uint32_t event;
    int32_t param;
    const char* fires;
  };
  // 15 lies in both ranges but has an exact rule. 14 lies in both ranges too, and the one from 10
  // to 20 was added first. 10 and 20 show that the bounds belong to the range, 9 and 21 that it
  // ends there.
  const Case inA[] = {{7, 15, "exact"},
                      {7, 10, "range"},
                      {7, 20, "range"},
                      {7, 14, "range"},
                      {7, 9, "any"},
                      {7, 21, "any"},
                      {7, -15, "any"},
                      {8, 3, "later"},
                      {8, 4, "unexpected"},
                      // The state's unexpected-event rule comes before the service-wide rules.
                      {9, 0, "unexpected"}};
  for (const Case& c : inA) {
    SCOPED_TRACE(std::to_string(c.event) + ":" + std::to_string(c.param));
    m_object.m_calls.clear();
    m_service.HandleIntMsg(c.event, c.param, &m_object, nullptr, CaptureLog);
    // Exactly one rule fires for an event, however many would match.
    ASSERT_EQ(m_object.m_calls.size(), 1u);
    // The tag is the part of the record before the first blank.
    EXPECT_EQ(m_object.m_calls[0].substr(0, m_object.m_calls[0].find(' ')), c.fires);
  }

  m_service.HandleIntMsg(10, 1, &m_object, nullptr, CaptureLog);
  ASSERT_EQ(m_object.GetCurrentState(), t);
  // For 9:0 T's own rule goes before the service-wide one, while 9:1 misses it and falls back. The
  // service-wide rule for event 7 is exact, so 15 matches and 16 is dropped.
  const Case inT[] = {{9, 0, "rule"}, {9, 1, "wide"}, {7, 15, "wide"}, {7, 16, "none"}};
  for (const Case& c : inT) {
    SCOPED_TRACE(std::to_string(c.event) + ":" + std::to_string(c.param));
    m_object.m_calls.clear();
    g_lines.clear();
    m_service.HandleIntMsg(c.event, c.param, &m_object, nullptr, CaptureLog);
    if (std::string(c.fires) == "none") {
      EXPECT_TRUE(m_object.m_calls.empty());
      EXPECT_EQ(g_lines.back(), "0x0000002a 在状态(T),收到事件(0x00000007:16),没有对应处理规则，事件被丢弃");
      continue;
    }
    ASSERT_EQ(m_object.m_calls.size(), 1u);
    EXPECT_EQ(m_object.m_calls[0].substr(0, m_object.m_calls[0].find(' ')), c.fires);
  }
}

// Text events follow the same order as integer events, and the whole text must match with its
// case: go fires, while Go, g and go with a blank behind it find nothing.
TEST_F(FSMServiceTest, TextRuleLookupOrder) {
  m_a->AddStrMsgHandle("go", 15, kExact, "");
  m_a->AddStrMsgHandle("go", 10, 20, kRange, "");
  m_a->AddStrMsgHandle("go", 10, 20, kRange2, "");
  m_a->AddStrMsgHandle("go", kAny, "");
  m_a->AddStrMsgHandle("开仓", 1, kRule, "");
  m_a->AddStrMsgHandle("开仓", 1, kLater, "");
  // An empty text is an event name like the others, and the case with parameter 3 reaches this
  // rule.
  m_a->AddStrMsgHandle("", kRule, "");
  m_a->AddIntMsgHandle(0, kWide, "");  // an integer rule never takes a text event
  // A null text is no event name, so this adds no rule.
  m_a->AddStrMsgHandle(nullptr, kWide, "");
  EnterA();

  struct Case {
    const char* text;
    int32_t param;
    const char* fires;  // null: dropped
  };
  // 25 is above the range and 9 below it, so both fall to the rule for any parameter. 开仓 has only
  // exact rules for 1, so 2 is dropped.
  const Case cases[] = {{"go", 15, "exact"},  {"go", 10, "range"},  {"go", 20, "range"}, {"go", 25, "any"},
                        {"go", 9, "any"},     {"Go", 15, nullptr},  {"GO", 25, nullptr}, {"g", 15, nullptr},
                        {"开仓", 1, "later"}, {"开仓", 2, nullptr}, {"", 3, "rule"},     {"go ", 15, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ":" + std::to_string(c.param));
    m_object.m_calls.clear();
    g_lines.clear();
    m_service.HandleStringMsg(c.text, c.param, &m_object, nullptr, CaptureLog);
    if (c.fires == nullptr) {
      EXPECT_TRUE(m_object.m_calls.empty());
      EXPECT_EQ(g_lines.back(), "0x0000002a 在状态(A),收到事件(" + std::string(c.text) + ":" + std::to_string(c.param) +
                                    "),没有对应处理规则，事件被丢弃");
      continue;
    }
    ASSERT_EQ(m_object.m_calls.size(), 1u);
    // Compares the whole record: the empty next name shows as - and the object stays in A.
    EXPECT_EQ(m_object.m_calls[0], std::string(c.fires) + " " + c.text + " " + std::to_string(c.param) + " <> <A> -");
  }

  // A range holds its bounds only when no exact rule takes the parameter.
  Kelvo_FSMService service;
  service.GetState(nullptr)->AddStrMsgHandle("go", 10, 20, kRange, "");
  service.GetState(nullptr)->AddStrMsgHandle("go", kAny, "");
  Recorder object;
  service.HandleStringMsg("go", 15, &object, nullptr, nullptr);
  service.HandleStringMsg("go", 25, &object, nullptr, nullptr);
  // This service has no exact rule, so 15 falls to the range and 25 to the rule for any parameter.
  // The object never left the first state, so previous shows as -.
  EXPECT_EQ(object.m_calls, (std::vector<std::string>{"range go 15 - <> -", "any go 25 - <> -"}));
}

TEST_F(FSMServiceTest, ManyRulesInTheHashedLookupsAreEachFound) {
  // Integer hashes drop the low four bits, so neighbouring ids share buckets.
  for (uint32_t i = 0; i < 200; ++i) {
    // Each id gets one exact rule with a parameter of 0, 1 or 2. Ids 0x20 to 0x2f differ only in
    // the dropped bits and must be told apart by the full id.
    m_a->AddIntMsgHandle(i, static_cast<int32_t>(i % 3), kRule, "");
    m_a->AddStrMsgHandle(("ev" + std::to_string(i)).c_str(), static_cast<int32_t>(i % 3), kRule, "");
    m_a->AddStrMsgHandle(("any" + std::to_string(i)).c_str(), kRule, "");
  }
  EnterA();
  for (uint32_t i = 0; i < 200; ++i) {
    const int32_t p = static_cast<int32_t>(i % 3);
    const std::string ev = "ev" + std::to_string(i);
    const std::string any = "any" + std::to_string(i);
    m_object.m_calls.clear();
    m_service.HandleIntMsg(i, p, &m_object, nullptr, CaptureLog);
    // One above the rule's parameter, so the id matches but the parameter doesn't, and nothing may
    // run.
    m_service.HandleIntMsg(i, p + 1, &m_object, nullptr, CaptureLog);  // no rule
    m_service.HandleStringMsg(ev.c_str(), p, &m_object, nullptr, CaptureLog);
    m_service.HandleStringMsg(ev.c_str(), p + 1, &m_object, nullptr, CaptureLog);  // no rule
    // A parameter far from those of the exact rules shows that this rule takes any.
    m_service.HandleStringMsg(any.c_str(), 1000 + p, &m_object, nullptr, CaptureLog);
    char id[16];
    snprintf(id, sizeof id, "0x%x", i);
    // Five messages leave three records, since the two without a rule are dropped.
    ASSERT_EQ(m_object.m_calls,
              (std::vector<std::string>{"rule " + std::string(id) + " " + std::to_string(p) + " <> <A> -",
                                        "rule " + ev + " " + std::to_string(p) + " <> <A> -",
                                        "rule " + any + " " + std::to_string(1000 + p) + " <> <A> -"}))
        << i;
  }
}

TEST_F(FSMServiceTest, ServiceWideRuleLeadsToItsTargetFromEveryState) {
  Kelvo_FSM_State* b = m_service.AddState("B");
  b->SetStateEnterHandler(kEnter);
  // Belongs to no state, so its target must hold for an object in A as well as for one in B.
  m_service.AddStrMsgHandle("reset", kWide, "B");
  m_a->AddIntMsgHandle(2, nullptr, "B");
  b->AddIntMsgHandle(3, nullptr, "A");
  EnterA();

  // No FinishAndCheck: the first firing (already in B) must not turn the rule
  // into "no transition" for the states that come later.
  m_service.HandleIntMsg(2, 0, &m_object, nullptr, CaptureLog);
  ASSERT_EQ(m_object.GetCurrentState(), b);
  m_object.m_calls.clear();
  g_lines.clear();
  m_service.HandleStringMsg("reset", 0, &m_object, nullptr, CaptureLog);
  // Sent in B, the service-wide rule still makes a transition from B to B, with the enter handler
  // and a log line. A state's own rule to its own state makes none, as NextStateArgument shows.
  EXPECT_EQ(m_object.m_calls, (std::vector<std::string>{"wide reset 0 <A> <B> <B>", "enter reset 0 <B> <B> <B>"}));
  EXPECT_EQ(g_lines.back(), "0x0000002a 状态迁移(B)---(reset:0)-->B");

  m_service.HandleIntMsg(3, 0, &m_object, nullptr, CaptureLog);
  ASSERT_EQ(m_object.GetCurrentState(), m_a);
  // Now sent from A, the same rule moves the object to B again.
  m_service.HandleStringMsg("reset", 0, &m_object, nullptr, CaptureLog);
  EXPECT_EQ(m_object.GetCurrentState(), b);
  EXPECT_EQ(m_object.GetPreviousState(), m_a);
  EXPECT_EQ(m_service.FinishAndCheck(CaptureLog), 0);
}

TEST_F(FSMServiceTest, ForcedTransitionsStopAfterThreeInARow) {
  Kelvo_FSM_State* first = m_service.GetState(nullptr);
  Kelvo_FSM_State* b = m_service.AddState("B");
  Kelvo_FSM_State* c = m_service.AddState("C");
  Kelvo_FSM_State* d = m_service.AddState("D");
  Kelvo_FSM_State* e = m_service.AddState("E");
  // The forced rules chain A to B to C to D to E, one step longer than the service follows for one
  // event.
  m_a->SetForceState("B", kForced);
  b->SetForceState("C", kForced);
  c->SetForceState("D", nullptr);
  d->SetForceState("E", kForced);
  // All six states get both handlers, so the record shows which of them a forced transition skips.
  for (Kelvo_FSM_State* state : {first, m_a, b, c, d, e}) {
    state->SetStateEnterHandler(kEnter);
    state->SetStateExitHandler(kExit);
  }
  EXPECT_EQ(m_service.FinishAndCheck(CaptureLog), 0);

  m_service.HandleIntMsg(1, 4, &m_object, nullptr, CaptureLog);
  // After the ordinary move to A come three forced ones, so the object stops in D and the rule to
  // E isn't followed. Forced moves run the forced handler and the enter handler but no exit
  // handler. C has no forced handler, so its move shows only as the enter record of D.
  EXPECT_EQ(m_object.m_calls, (std::vector<std::string>{
                                  "enter 0x1 4 - <> -",
                                  "exit 0x1 4 - <> <A>",
                                  "enter 0x1 4 <> <A> <A>",
                                  "forced 0x1 4 <> <A> <B>",
                                  "enter 0x1 4 <A> <B> <B>",
                                  "forced 0x1 4 <A> <B> <C>",
                                  "enter 0x1 4 <B> <C> <C>",
                                  "enter 0x1 4 <C> <D> <D>",
                              }));
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "0x0000002a 在状态(),收到事件(0x00000001:4)",
                         "0x0000002a 状态迁移()---(0x00000001:4)-->A",
                         "0x0000002a 状态被无条件迁移(A)----->B",
                         "0x0000002a 状态被无条件迁移(B)----->C",
                         "0x0000002a 状态被无条件迁移(C)----->D",
                     }));
  EXPECT_EQ(m_object.GetCurrentState(), d);
  EXPECT_EQ(m_object.GetPreviousState(), c);
}

TEST_F(FSMServiceTest, ForcedTransitionTargets) {
  struct Case {
    const char* next;
    const char* endsIn;  // null: the first state
    std::vector<std::string> lines;
  };
  // A missing target is logged and the object stays; an empty name and the state's own name do
  // nothing and log nothing; null leads to the first state.
  const std::vector<Case> cases = {
      {"Nowhere", "A", {"0x0000002a 在状态(A)下无条件前转设置错误：没有找到(Nowhere)状态"}},
      {"", "A", {}},
      {"A", "A", {}},
      {nullptr, nullptr, {"0x0000002a 状态被无条件迁移(A)----->"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next ? c.next : "(null)");
    Kelvo_FSMService service;
    Kelvo_FSM_State* a = service.AddState("A");
    service.GetState(nullptr)->AddIntMsgHandle(1, nullptr, "A");
    a->SetForceState(c.next, kForced);
    Recorder object;
    service.HandleIntMsg(1, 0, &object, nullptr, CaptureLog);
    // Skips the two lines of the ordinary move, the event and the transition to A, and keeps what
    // the forced rule added.
    std::vector<std::string> lines(g_lines.begin() + 2, g_lines.end());
    // Needed for the next round, where the two skipped lines must again stand at the front.
    g_lines.clear();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(object.GetCurrentState(), service.GetState(c.endsIn));
  }

  // Forced rules follow transitions only: not the first state's entry, not a rule without a transition.
  Kelvo_FSMService service;
  Kelvo_FSM_State* first = service.GetState(nullptr);
  Kelvo_FSM_State* b = service.AddState("B");
  // Would move the object to B if entering the first state, or a rule without a transition,
  // triggered it.
  first->SetForceState("B", kForced);
  first->AddIntMsgHandle(5, kRule, "");
  b->AddIntMsgHandle(6, nullptr, nullptr);
  Recorder object;
  service.HandleIntMsg(5, 0, &object, nullptr, nullptr);
  EXPECT_EQ(object.GetCurrentState(), first);
  // One event enters the first state and runs a rule that stays there; neither step calls the
  // forced handler.
  EXPECT_EQ(object.m_calls, std::vector<std::string>{"rule 0x5 0 - <> -"});
}

// The result is a sum: 1 for a rule whose target doesn't exist, 2 for a state that nothing else
// refers to, 3 for both.
TEST_F(FSMServiceTest, FinishAndCheckResults) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing.
    void (*build)(Kelvo_FSMService& service);
    int result;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"all well", [](Kelvo_FSMService&) {}, 0, {}},
      {"unreferenced",
       [](Kelvo_FSMService& s) { s.AddState("孤立"); },
       2,
       {"孤立定义后未被实际引用，可能是个潜在错误"}},
      {"missing target",
       [](Kelvo_FSMService& s) { s.GetState("A")->AddIntMsgHandle(0x1f, 2, nullptr, "Nowhere"); },
       1,
       {"A ----(0x1f:2)--->Nowhere(该转移状态不存在)"}},
      {"both",
       [](Kelvo_FSMService& s) { s.AddState("Lonely")->AddIntMsgHandle(3, nullptr, "Nowhere"); },
       3,
       {"Lonely ----(0x3)--->Nowhere(该转移状态不存在)", "Lonely定义后未被实际引用，可能是个潜在错误"}},
      {"own state is no reference",
       [](Kelvo_FSMService& s) { s.AddState("Self")->AddStrMsgHandle("again", nullptr, "Self"); },
       2,
       {"Self定义后未被实际引用，可能是个潜在错误"}},
      {"service-wide rules count and are checked",
       [](Kelvo_FSMService& s) {
         s.AddState("Wide");
         // This service-wide rule is the only reference to Wide. The next one misses its target,
         // and its report line begins with a blank because there is no state name to print.
         s.AddIntMsgHandle(5, nullptr, "Wide");
         s.AddStrMsgHandle("x", 1, 2, nullptr, "Nowhere");
       },
       1,
       {" ----(x:[1,2])--->Nowhere(该转移状态不存在)"}},
      {"unexpected and forced rules reference",
       [](Kelvo_FSMService& s) {
         s.AddState("U");
         s.AddState("F");
         // Neither U nor F is the target of an ordinary rule; these two settings are their only
         // references.
         s.GetState("A")->SetUnExceptEventHandle(kRule, "U");
         s.GetState("A")->SetForceState("F", nullptr);
       },
       0,
       {}},
      {"replaced unexpected and forced targets lose their reference",
       [](Kelvo_FSMService& s) {
         s.AddState("U");
         s.AddState("F");
         Kelvo_FSM_State* a = s.GetState("A");
         a->SetUnExceptEventHandle(kRule, "U");
         a->SetForceState("F", nullptr);
         // Checks once while U and F are still referenced, so the later check must not go by what
         // this one found.
         s.FinishAndCheck(nullptr);
         // A null handler takes the rule away, so the name U given with it counts for nothing.
         a->SetUnExceptEventHandle(nullptr, "U");
         a->SetForceState("", nullptr);
       },
       2,
       {"U定义后未被实际引用，可能是个潜在错误", "F定义后未被实际引用，可能是个潜在错误"}},
      {"a null text adds no rule",
       [](Kelvo_FSMService& s) { s.GetState("A")->AddStrMsgHandle(nullptr, kRule, "Nowhere"); },
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kelvo_FSMService service;
    // Names A before that state is added; the target is looked up later, so the rule may come
    // first. With A referenced here, only what build adds can change the result.
    service.GetState(nullptr)->AddIntMsgHandle(1, nullptr, "A");
    service.AddState("A");
    c.build(service);
    g_lines.clear();
    EXPECT_EQ(service.FinishAndCheck(CaptureLog), c.result);
    EXPECT_EQ(g_lines, c.lines);
    EXPECT_EQ(service.FinishAndCheck(nullptr), c.result);  // nothing to report to, same answer
  }
}

// Gives each rule a missing target of its own, so that each line of the report can be traced to
// one rule.
TEST_F(FSMServiceTest, FinishAndCheckReportsEveryKindOfRule) {
  Kelvo_FSM_State* s = m_service.AddState("S");
  m_service.GetState(nullptr)->AddIntMsgHandle(2, nullptr, "S");
  s->SetUnExceptEventHandle(kRule, "N8");
  s->SetForceState("N7", kRule);
  s->AddIntMsgHandle(0xAB, -3, kRule, "N1");
  s->AddIntMsgHandle(0xAB, -3, kRule, "N1b");  // replaced in the lookup, still checked
  s->AddIntMsgHandle(0xAC, kRule, "N2");
  s->AddIntMsgHandle(0xAD, -1, 4, kRule, "N3");
  s->AddStrMsgHandle("平仓", 7, kRule, "N4");
  s->AddStrMsgHandle("平仓", kRule, "N5");
  s->AddStrMsgHandle("平仓", 1, 9, kRule, "N6");
  // A range from 5 to 5 is reported as the single parameter 5, not as [5,5].
  m_service.AddIntMsgHandle(0x10, 5, 5, nullptr, "N9");

  // The result is 1 alone, since S is reached by event 2 and A by event 1.
  EXPECT_EQ(m_service.FinishAndCheck(CaptureLog), 1);
  // The report has its own order: rules for one or any parameter first, then ranges, the forced
  // rule, the unexpected-event rule, and the service-wide rule last, although the forced and
  // unexpected ones were set first.
  EXPECT_EQ(g_lines, (std::vector<std::string>{
                         "S ----(0xab:-3)--->N1(该转移状态不存在)",
                         "S ----(0xab:-3)--->N1b(该转移状态不存在)",
                         "S ----(0xac)--->N2(该转移状态不存在)",
                         "S ----(平仓:7)--->N4(该转移状态不存在)",
                         "S ----(平仓)--->N5(该转移状态不存在)",
                         "S ----(0xad:[-1,4])--->N3(该转移状态不存在)",
                         "S ----(平仓:[1,9])--->N6(该转移状态不存在)",
                         "S ----(无条件转移)--->N7(该转移状态不存在)",
                         "S ----(UnExceptEvent)--->N8(该转移状态不存在)",
                         " ----(0x10:5)--->N9(该转移状态不存在)",
                     }));

  // A state added later does not repair a target already found missing.
  m_service.AddState("N2");
  g_lines.clear();
  Recorder object;
  m_service.HandleIntMsg(2, 0, &object, nullptr, CaptureLog);
  m_service.HandleIntMsg(0xAC, 0, &object, nullptr, CaptureLog);
  // The forced rule to N7 misses its target too, so the object stays in S after entering it.
  EXPECT_EQ(object.GetCurrentState(), s);
  EXPECT_EQ(g_lines.back(), "0x0000002a 在状态(S),收到事件(0x000000ac:0),规则错误，没有找到对应的下一状态(N2)");
}

TEST_F(FSMServiceTest, NullInputsAreIgnored) {
  Kelvo_FSM_State* first = m_service.GetState(nullptr);
  first->SetStateEnterHandler(kEnter);
  m_service.HandleIntMsg(1, 0, nullptr, nullptr, CaptureLog);
  m_service.HandleStringMsg("go", 0, nullptr, nullptr, CaptureLog);
  m_service.HandleStringMsg(nullptr, 0, &m_object, nullptr, CaptureLog);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_TRUE(m_object.m_calls.empty());
  // The null text was turned away before the step that enters the first state.
  EXPECT_EQ(m_object.GetCurrentState(), nullptr);

  // Without a log function everything but the reporting happens.
  m_service.HandleIntMsg(1, 0, &m_object, nullptr, nullptr);
  EXPECT_EQ(m_object.GetCurrentState(), m_a);
  // Event 1 has no handler and A no enter handler, so only the entry into the first state is
  // recorded.
  EXPECT_EQ(m_object.m_calls, (std::vector<std::string>{"enter 0x1 0 - <> -"}));

  // Removing handlers: nothing is called any more.
  m_a->SetUnExceptEventHandle(kUnexpected, "");
  m_a->SetStateExitHandler(kExit);
  // A null handler removes the rule instead of leaving one that calls nothing, so event 99, 0x63
  // in the log, is reported as dropped.
  m_a->SetUnExceptEventHandle(nullptr, "");
  m_a->SetStateExitHandler(nullptr);
  m_object.m_calls.clear();
  m_service.HandleIntMsg(99, 0, &m_object, nullptr, CaptureLog);
  EXPECT_TRUE(m_object.m_calls.empty());
  EXPECT_EQ(g_lines.back(), "0x0000002a 在状态(A),收到事件(0x00000063:0),没有对应处理规则，事件被丢弃");
}

}  // namespace
