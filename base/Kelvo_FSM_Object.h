#pragma once
// Base of every object that moves through the states of a Kelvo_FSMService.
// The object only remembers where it is; the service moves it. Objects point
// at the service's states and must not outlive the service.
#include <cstdint>
#include <type_traits>

class Kelvo_FSM_State;
class Kelvo_FSM_Object;

// A rule, enter or exit handler: a member function of the object's class.
// eventText is null for an integer event and eventId 0 for a text event; next
// is null when no transition follows.
typedef void (Kelvo_FSM_Object::*Kelvo_FSM_Handler)(const char* eventText, uint32_t eventId, int32_t param,
                                                    void* userData, Kelvo_FSM_State* previous, Kelvo_FSM_State* current,
                                                    Kelvo_FSM_State* next);

// A handler of a derived class in the form the states store. Only objects of
// that class (or classes derived from it) may receive the events of such a rule.
template <class Derived>
Kelvo_FSM_Handler Kelvo_FSM_HandlerOf(void (Derived::*handler)(const char*, uint32_t, int32_t, void*, Kelvo_FSM_State*,
                                                               Kelvo_FSM_State*, Kelvo_FSM_State*)) {
  static_assert(std::is_base_of_v<Kelvo_FSM_Object, Derived>, "handlers belong to a Kelvo_FSM_Object class");
  return static_cast<Kelvo_FSM_Handler>(handler);
}

class Kelvo_FSM_Object {
 public:
  Kelvo_FSM_Object();
  virtual ~Kelvo_FSM_Object();
  // Identifies the object in the service's log lines.
  virtual uint32_t GetObjectId() = 0;

  Kelvo_FSM_Object(const Kelvo_FSM_Object&) = delete;
  Kelvo_FSM_Object& operator=(const Kelvo_FSM_Object&) = delete;

  // Both null until the object's first message.
  Kelvo_FSM_State* GetCurrentState() const { return m_currentState; }
  Kelvo_FSM_State* GetPreviousState() const { return m_previousState; }

 private:
  friend class Kelvo_FSMService;

  Kelvo_FSM_State* m_previousState = nullptr;
  Kelvo_FSM_State* m_currentState = nullptr;
};
