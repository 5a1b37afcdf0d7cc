/*
 * Drives objects through named states by messages. States and rules are set up first;
 * FinishAndCheck can then resolve the targets and report bad ones. After that, each message looks
 * for a rule in the object's current state, then among the service-wide rules, runs the handlers
 * and may move the object. The service owns the states and shares them among objects, while an
 * object carries its own current and previous state. A named target is resolved on first use and
 * remembered in the rule, so handling a message can change shared data.
 */
#include "Kelvo_FSMService.h"

#include "FSMRule.h"

namespace {

constexpr int kLogLevel = -1;
// Forced transitions followed in a row after one message; guards against cycles.
constexpr int kMaxForcedTransitions = 3;

// Put and Find must build name keys alike, since id, parameter and flag take part in the match
// too; here they stay 0, 0 and false.
FSMKey NameKey(const char* name) {
  FSMKey key;
  key.text = name;
  return key;
}

// A rule or state may have no handler: the call is skipped and the transition still goes on.
void CallHandler(Kelvo_FSM_Object* object, Kelvo_FSM_Handler handler, const char* text, uint32_t event, int32_t param,
                 void* userData, Kelvo_FSM_State* previous, Kelvo_FSM_State* current, Kelvo_FSM_State* next) {
  if (handler != nullptr) (object->*handler)(text, event, param, userData, previous, current, next);
}

}  // namespace

// The service-wide state is kept out of m_states and the name map, so no rule can lead to it by
// name and GetStateCount leaves it out.
Kelvo_FSMService::Kelvo_FSMService() : m_serviceState(new Kelvo_FSM_State("")) {
  Kelvo_FSM_State* first = new Kelvo_FSM_State("");
  m_states.emplace_back(first);
  // Never reported as unreferenced: every object starts there.
  first->m_referenceCount = 1;
  m_statesByName.Put(NameKey(""), first);
}

Kelvo_FSMService::~Kelvo_FSMService() = default;

// Null gives the first state, an empty name is refused with null, and a known name gives the state
// already there, so repeated calls add nothing.
Kelvo_FSM_State* Kelvo_FSMService::AddState(const char* name) {
  if (name == nullptr) return FirstState();
  if (*name == '\0') return nullptr;
  if (Kelvo_FSM_State* known = m_statesByName.Find(NameKey(name))) return known;
  Kelvo_FSM_State* state = new Kelvo_FSM_State(name);
  m_states.emplace_back(state);
  m_statesByName.Put(NameKey(state->GetStateName()), state);
  return state;
}

Kelvo_FSM_State* Kelvo_FSMService::GetState(const char* name) {
  if (name == nullptr) return FirstState();
  // Unlike AddState this creates nothing: an unknown name gives null.
  return m_statesByName.Find(NameKey(name));
}

// A new service answers 1, for the unnamed first state.
uint32_t Kelvo_FSMService::GetStateCount() const { return static_cast<uint32_t>(m_states.size()); }

// Rules added on the service go to the service-wide state and apply where the object's current
// state has no rule for the message.
void Kelvo_FSMService::AddIntMsgHandle(uint32_t event, int32_t param, Kelvo_FSM_Handler handler, const char* next) {
  m_serviceState->AddIntMsgHandle(event, param, handler, next);
}

void Kelvo_FSMService::AddIntMsgHandle(uint32_t event, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
                                       const char* next) {
  m_serviceState->AddIntMsgHandle(event, lo, hi, handler, next);
}

void Kelvo_FSMService::AddIntMsgHandle(uint32_t event, Kelvo_FSM_Handler handler, const char* next) {
  m_serviceState->AddIntMsgHandle(event, handler, next);
}

void Kelvo_FSMService::AddStrMsgHandle(const char* text, int32_t param, Kelvo_FSM_Handler handler, const char* next) {
  m_serviceState->AddStrMsgHandle(text, param, handler, next);
}

void Kelvo_FSMService::AddStrMsgHandle(const char* text, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
                                       const char* next) {
  m_serviceState->AddStrMsgHandle(text, lo, hi, handler, next);
}

void Kelvo_FSMService::AddStrMsgHandle(const char* text, Kelvo_FSM_Handler handler, const char* next) {
  m_serviceState->AddStrMsgHandle(text, handler, next);
}

// A named target is resolved once, for the rule's own state, whichever state
// first fires the rule: a service-wide rule is resolved for the service-wide
// state even from a message, so its first firing cannot change where it leads.
Kelvo_FSM_State* Kelvo_FSMService::ResolveTarget(FSMRule* rule, Kelvo_FSM_State* owner, Kelvo_FSM_State* current) {
  switch (rule->m_targetMode) {
    case FSMRule::TargetFirstState:
      // Depends on the current state, so it is worked out anew each time and neither stored nor
      // counted as a reference. An object already in the first state gets null and stays.
      return FirstState() == current ? nullptr : FirstState();
    case FSMRule::TargetNamed: {
      Kelvo_FSM_State* found = m_statesByName.Find(NameKey(rule->m_targetName.c_str()));
      // The miss is remembered: adding the state later does not help until SetTarget is called on
      // the rule.
      if (found == nullptr) {
        rule->m_targetMode = FSMRule::TargetMissing;
        rule->m_target = nullptr;
        return nullptr;
      }
      rule->m_targetMode = FSMRule::TargetResolved;
      // A rule naming its own state means stay, kept as a resolved null. A service-wide rule is
      // owned by the service-wide state, so one leading to B returns B even for an object in B,
      // which then leaves and enters B again.
      if (found == owner) {
        rule->m_target = nullptr;
      } else {
        rule->m_target = found;
        // Counted once per resolution, since later calls take the resolved case. SetTarget hands
        // this state back so that its count can be taken off.
        ++found->m_referenceCount;
      }
      return rule->m_target;
    }
    case FSMRule::TargetResolved:
      return rule->m_target;
    case FSMRule::TargetNone:
    case FSMRule::TargetMissing:
      break;
  }
  return nullptr;
}

void Kelvo_FSMService::HandleIntMsg(uint32_t event, int32_t param, Kelvo_FSM_Object* object, void* userData,
                                    Kelvo_FSM_LogFunction log) {
  HandleMessage(nullptr, event, param, object, userData, log);
}

void Kelvo_FSMService::HandleStringMsg(const char* text, int32_t param, Kelvo_FSM_Object* object, void* userData,
                                       Kelvo_FSM_LogFunction log) {
  // HandleMessage takes null text as the mark of an integer event, so it must not get through
  // here.
  if (text == nullptr) return;
  HandleMessage(text, 0, param, object, userData, log);
}

void Kelvo_FSMService::HandleMessage(const char* text, uint32_t event, int32_t param, Kelvo_FSM_Object* object,
                                     void* userData, Kelvo_FSM_LogFunction log) {
  if (object == nullptr) return;
  if (object->m_currentState == nullptr) {
    Kelvo_FSM_State* first = FirstState();
    // Set before the enter handler runs, so a message sent from that handler does not enter the
    // first state again.
    object->m_currentState = first;
    CallHandler(object, first->m_enterHandler, text, event, param, userData, nullptr, first, nullptr);
  }
  Kelvo_FSM_State* current = object->m_currentState;
  if (log != nullptr) {
    if (text != nullptr) {
      log(kLogLevel, "0x%08x 在状态(%s),收到事件(%s:%d)", object->GetObjectId(), current->GetStateName(), text, param);
    } else {
      log(kLogLevel, "0x%08x 在状态(%s),收到事件(0x%08x:%d)", object->GetObjectId(), current->GetStateName(), event,
          param);
    }
  }

  Kelvo_FSM_State* owner = current;
  FSMRule* rule = current->FindRule(text, event, param);
  // A rule of the state itself hides a service-wide one for the same message. The owner is kept
  // because ResolveTarget compares a named target with it.
  if (rule == nullptr) {
    owner = m_serviceState.get();
    rule = owner->FindRule(text, event, param);
  }
  if (rule == nullptr) {
    if (log != nullptr) {
      if (text != nullptr) {
        log(kLogLevel, "0x%08x 在状态(%s),收到事件(%s:%d),没有对应处理规则，事件被丢弃", object->GetObjectId(),
            current->GetStateName(), text, param);
      } else {
        log(kLogLevel, "0x%08x 在状态(%s),收到事件(0x%08x:%d),没有对应处理规则，事件被丢弃", object->GetObjectId(),
            current->GetStateName(), event, param);
      }
    }
    return;
  }

  // Resolved before the rule's handler runs, so a missing target calls neither that nor the exit
  // handler and leaves the object where it is.
  Kelvo_FSM_State* target = ResolveTarget(rule, owner, current);
  if (rule->m_targetMode == FSMRule::TargetMissing) {
    if (log != nullptr) {
      if (text != nullptr) {
        log(kLogLevel, "0x%08x 在状态(%s),收到事件(%s:%d),规则错误，没有找到对应的下一状态(%s)", object->GetObjectId(),
            current->GetStateName(), text, param, rule->m_targetName.c_str());
      } else {
        log(kLogLevel, "0x%08x 在状态(%s),收到事件(0x%08x:%d),规则错误，没有找到对应的下一状态(%s)",
            object->GetObjectId(), current->GetStateName(), event, param, rule->m_targetName.c_str());
      }
    }
    return;
  }

  CallHandler(object, rule->m_handler, text, event, param, userData, object->m_previousState, current, target);
  // The exit handler runs whether or not the state changes.
  CallHandler(object, current->m_exitHandler, text, event, param, userData, object->m_previousState, current, target);
  // Staying means no enter handler and no forced transitions.
  if (target == nullptr) return;

  if (log != nullptr) {
    if (text != nullptr) {
      log(kLogLevel, "0x%08x 状态迁移(%s)---(%s:%d)-->%s", object->GetObjectId(), current->GetStateName(), text, param,
          target->GetStateName());
    } else {
      log(kLogLevel, "0x%08x 状态迁移(%s)---(0x%08x:%d)-->%s", object->GetObjectId(), current->GetStateName(), event,
          param, target->GetStateName());
    }
  }
  // Stored after the rule and exit handlers, which still find the old state in the object, and
  // before the enter handler, which finds the new one.
  object->m_previousState = current;
  object->m_currentState = target;
  CallHandler(object, target->m_enterHandler, text, event, param, userData, current, target, target);

  // With forced rules B to C, C to D, D to E and E to F, a message leading to B ends in E, after
  // taken was 0, 1 and 2.
  for (int taken = 0; taken < kMaxForcedTransitions; ++taken) {
    // Read again each round, since an enter handler that sends a message itself may have moved the
    // object.
    current = object->m_currentState;
    FSMRule* forced = current->m_forcedRule.get();
    if (forced == nullptr) return;
    target = ResolveTarget(forced, current, current);
    if (forced->m_targetMode == FSMRule::TargetMissing) {
      if (log != nullptr) {
        log(kLogLevel, "0x%08x 在状态(%s)下无条件前转设置错误：没有找到(%s)状态", object->GetObjectId(),
            current->GetStateName(), forced->m_targetName.c_str());
      }
      return;
    }
    // A forced rule that leads nowhere or to its own state ends the chain, and its handler is not
    // called.
    if (target == nullptr) return;
    CallHandler(object, forced->m_handler, text, event, param, userData, object->m_previousState, current, target);
    if (log != nullptr) {
      log(kLogLevel, "0x%08x 状态被无条件迁移(%s)----->%s", object->GetObjectId(), current->GetStateName(),
          target->GetStateName());
    }
    // A state left this way gets no exit handler call.
    object->m_previousState = current;
    object->m_currentState = target;
    CallHandler(object, target->m_enterHandler, text, event, param, userData, current, target, target);
  }
}

int Kelvo_FSMService::CheckRule(FSMRule* rule, Kelvo_FSM_State* owner, Kelvo_FSM_LogFunction log) {
  // Resolving also stores the target and counts the reference, which the unreferenced check in
  // FinishAndCheck relies on.
  ResolveTarget(rule, owner, owner);
  if (rule->m_targetMode != FSMRule::TargetMissing) return 0;
  if (log == nullptr) return CheckMissingTarget;
  const char* state = owner->GetStateName();
  const char* target = rule->m_targetName.c_str();
  switch (rule->m_kind) {
    case FSMRule::Forced:
      log(kLogLevel, "%s ----(无条件转移)--->%s(该转移状态不存在)", state, target);
      break;
    case FSMRule::UnexpectedEvent:
      log(kLogLevel, "%s ----(UnExceptEvent)--->%s(该转移状态不存在)", state, target);
      break;
    case FSMRule::IntEvent:
      // Limits 5..5 are logged as 5, 1..0 without a parameter and 2..7 as [2,7].
      if (rule->m_lo == rule->m_hi) {
        log(kLogLevel, "%s ----(0x%x:%d)--->%s(该转移状态不存在)", state, rule->m_eventId, rule->m_lo, target);
      } else if (rule->AnyParam()) {
        log(kLogLevel, "%s ----(0x%x)--->%s(该转移状态不存在)", state, rule->m_eventId, target);
      } else {
        log(kLogLevel, "%s ----(0x%x:[%d,%d])--->%s(该转移状态不存在)", state, rule->m_eventId, rule->m_lo, rule->m_hi,
            target);
      }
      break;
    case FSMRule::TextEvent: {
      const char* text = rule->m_eventText.c_str();
      if (rule->m_lo == rule->m_hi) {
        log(kLogLevel, "%s ----(%s:%d)--->%s(该转移状态不存在)", state, text, rule->m_lo, target);
      } else if (rule->AnyParam()) {
        log(kLogLevel, "%s ----(%s)--->%s(该转移状态不存在)", state, text, target);
      } else {
        log(kLogLevel, "%s ----(%s:[%d,%d])--->%s(该转移状态不存在)", state, text, rule->m_lo, rule->m_hi, target);
      }
      break;
    }
  }
  return CheckMissingTarget;
}

int Kelvo_FSMService::CheckStateRules(Kelvo_FSM_State* state, Kelvo_FSM_LogFunction log) {
  int result = 0;
  // The results are joined without stopping, so one call reports all bad rules of the state.
  for (const std::unique_ptr<FSMRule>& rule : state->m_keyedRules) result |= CheckRule(rule.get(), state, log);
  for (const std::unique_ptr<FSMRule>& rule : state->m_rangeRules) result |= CheckRule(rule.get(), state, log);
  if (state->m_forcedRule) result |= CheckRule(state->m_forcedRule.get(), state, log);
  if (state->m_unexpectedRule) result |= CheckRule(state->m_unexpectedRule.get(), state, log);
  return result;
}

// Gives 0 when nothing was found, else the joined flags, with or without a log. Call it once all
// states are added, because a name missing now stays missing for its rule.
int Kelvo_FSMService::FinishAndCheck(Kelvo_FSM_LogFunction log) {
  int result = 0;
  for (const std::unique_ptr<Kelvo_FSM_State>& state : m_states) result |= CheckStateRules(state.get(), log);
  result |= CheckStateRules(m_serviceState.get(), log);
  // A separate pass, since a state may be counted by a rule of a later state or of the service. A
  // rule naming its own state adds no count, so a state named by nothing else is reported.
  for (const std::unique_ptr<Kelvo_FSM_State>& state : m_states) {
    if (state->m_referenceCount != 0) continue;
    if (log != nullptr) log(kLogLevel, "%s定义后未被实际引用，可能是个潜在错误", state->GetStateName());
    result |= CheckUnreferencedState;
  }
  return result;
}
