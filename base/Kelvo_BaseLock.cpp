/*
 * Both calls are empty, so this base excludes no other thread.
 */
#include "Kelvo_BaseLock.h"

Kelvo_BaseLock::~Kelvo_BaseLock() = default;

void Kelvo_BaseLock::Lock() {}

void Kelvo_BaseLock::Unlock() {}
