/*
 * Gives fixed answers and keeps no state, so Wait returns at once whatever the limit.
 */
#include "Kelvo_BaseEvent.h"

Kelvo_BaseEvent::~Kelvo_BaseEvent() = default;

int Kelvo_BaseEvent::Set() { return 0; }

int Kelvo_BaseEvent::Reset() { return 0; }

int Kelvo_BaseEvent::Wait(uint32_t) { return 0; }

int Kelvo_BaseEvent::Pulse() { return 1; }

int Kelvo_BaseEvent::IsManualReset() { return 1; }
