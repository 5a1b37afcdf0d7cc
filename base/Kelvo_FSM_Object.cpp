/*
 * Gives the base object its default constructor and virtual destructor.
 */
#include "Kelvo_FSM_Object.h"

Kelvo_FSM_Object::Kelvo_FSM_Object() = default;

Kelvo_FSM_Object::~Kelvo_FSM_Object() = default;
