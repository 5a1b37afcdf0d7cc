/*
 * Stores the rules of one state and picks the one that takes an event. The Add methods build an
 * FSMRule each: exact and any-parameter rules pass through AddKeyedRule into hash maps, ranges go
 * into an ordered list. FindRule searches from the most to the least specific and falls back to
 * the unexpected-event rule. The forced rule and the enter and exit handlers are kept beside
 * these, and FindRule does not look at them.
 */
#include "Kelvo_FSM_State.h"

#include "FSMRule.h"

namespace {

// An any-parameter key has its parameter set to 0, and the flag keeps it apart from an exact rule
// for 0: event 7 gives (7, 0, true) for any parameter and (7, 0, false) for parameter 0.
FSMKey IntKey(uint32_t event, int32_t param, bool anyParam) {
  FSMKey key;
  key.id = event;
  key.param = anyParam ? 0 : param;
  key.anyParam = anyParam;
  return key;
}

FSMKey TextKey(const char* text, int32_t param, bool anyParam) {
  FSMKey key;
  key.text = text;
  key.param = anyParam ? 0 : param;
  key.anyParam = anyParam;
  return key;
}

}  // namespace

Kelvo_FSM_State::Kelvo_FSM_State(const char* name) : m_name(name) {}

// Defined here because deleting the owned rules needs the full FSMRule type, which the header only
// declares.
Kelvo_FSM_State::~Kelvo_FSM_State() = default;

void Kelvo_FSM_State::AddKeyedRule(std::unique_ptr<FSMRule> rule) {
  // Taken before the move, which leaves rule null; the maps get this plain pointer while
  // m_keyedRules owns the rule.
  FSMRule* added = rule.get();
  m_keyedRules.push_back(std::move(rule));
  if (added->m_kind == FSMRule::IntEvent) {
    m_intRules.Put(IntKey(added->m_eventId, added->m_lo, added->AnyParam()), added);
  } else if (added->AnyParam()) {
    m_textRules.Put(TextKey(added->m_eventText.c_str(), 0, true), added);
  } else {
    m_textParamRules.Put(TextKey(added->m_eventText.c_str(), added->m_lo, false), added);
  }
}

void Kelvo_FSM_State::AddIntMsgHandle(uint32_t event, int32_t param, Kelvo_FSM_Handler handler, const char* next) {
  AddKeyedRule(std::make_unique<FSMRule>(FSMRule::IntEvent, event, nullptr, param, param, handler, next));
}

void Kelvo_FSM_State::AddIntMsgHandle(uint32_t event, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
                                      const char* next) {
  m_rangeRules.push_back(std::make_unique<FSMRule>(FSMRule::IntEvent, event, nullptr, lo, hi, handler, next));
}

void Kelvo_FSM_State::AddIntMsgHandle(uint32_t event, Kelvo_FSM_Handler handler, const char* next) {
  // The reversed bounds 1 and 0 mark a rule for any parameter.
  AddKeyedRule(std::make_unique<FSMRule>(FSMRule::IntEvent, event, nullptr, 1, 0, handler, next));
}

void Kelvo_FSM_State::AddStrMsgHandle(const char* text, int32_t param, Kelvo_FSM_Handler handler, const char* next) {
  if (text == nullptr) return;
  AddKeyedRule(std::make_unique<FSMRule>(FSMRule::TextEvent, 0, text, param, param, handler, next));
}

void Kelvo_FSM_State::AddStrMsgHandle(const char* text, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
                                      const char* next) {
  if (text == nullptr) return;
  m_rangeRules.push_back(std::make_unique<FSMRule>(FSMRule::TextEvent, 0, text, lo, hi, handler, next));
}

void Kelvo_FSM_State::AddStrMsgHandle(const char* text, Kelvo_FSM_Handler handler, const char* next) {
  if (text == nullptr) return;
  AddKeyedRule(std::make_unique<FSMRule>(FSMRule::TextEvent, 0, text, 1, 0, handler, next));
}

void Kelvo_FSM_State::ReplaceSingleRule(std::unique_ptr<FSMRule>& slot, std::unique_ptr<FSMRule> rule) {
  // The old rule no longer leads to the state it was counted for.
  if (slot && slot->m_targetMode == FSMRule::TargetResolved && slot->m_target != nullptr) {
    --slot->m_target->m_referenceCount;
  }
  slot = std::move(rule);
}

void Kelvo_FSM_State::SetUnExceptEventHandle(Kelvo_FSM_Handler handler, const char* next) {
  if (handler == nullptr) {
    ReplaceSingleRule(m_unexpectedRule, nullptr);
    return;
  }
  ReplaceSingleRule(m_unexpectedRule,
                    std::make_unique<FSMRule>(FSMRule::UnexpectedEvent, 0, nullptr, 1, 0, handler, next));
}

// A null handler still makes a rule here, unlike in SetUnExceptEventHandle.
void Kelvo_FSM_State::SetForceState(const char* next, Kelvo_FSM_Handler handler) {
  ReplaceSingleRule(m_forcedRule, std::make_unique<FSMRule>(FSMRule::Forced, 0, nullptr, 1, 0, handler, next));
}

void Kelvo_FSM_State::SetStateEnterHandler(Kelvo_FSM_Handler handler) { m_enterHandler = handler; }

void Kelvo_FSM_State::SetStateExitHandler(Kelvo_FSM_Handler handler) { m_exitHandler = handler; }

// With a text given, event is ignored. Exact beats range and range beats any: with rules for 3,
// for 1..10 and for any parameter, 3 takes the first, 4 the second and 11 the third.
FSMRule* Kelvo_FSM_State::FindRule(const char* text, uint32_t event, int32_t param) const {
  if (text != nullptr) {
    if (FSMRule* rule = m_textParamRules.Find(TextKey(text, param, false))) return rule;
    // Integer and text ranges share this list, so the kind is checked first.
    for (const std::unique_ptr<FSMRule>& rule : m_rangeRules) {
      if (rule->m_kind == FSMRule::TextEvent && rule->m_eventText == text && rule->Holds(param)) return rule.get();
    }
    if (FSMRule* rule = m_textRules.Find(TextKey(text, 0, true))) return rule;
  } else {
    if (FSMRule* rule = m_intRules.Find(IntKey(event, param, false))) return rule;
    for (const std::unique_ptr<FSMRule>& rule : m_rangeRules) {
      if (rule->m_kind == FSMRule::IntEvent && rule->m_eventId == event && rule->Holds(param)) return rule.get();
    }
    if (FSMRule* rule = m_intRules.Find(IntKey(event, 0, true))) return rule;
  }
  return m_unexpectedRule.get();
}
