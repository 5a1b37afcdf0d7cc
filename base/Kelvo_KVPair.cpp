/*
 * Two pairs compare equal by key and value alone; the index link plays no part.
 */
#include "Kelvo_KVPair.h"

Kelvo_KVPair::Kelvo_KVPair() = default;

Kelvo_KVPair::~Kelvo_KVPair() = default;

bool operator==(const Kelvo_KVPair& a, const Kelvo_KVPair& b) { return a.m_key == b.m_key && a.m_value == b.m_value; }

bool operator!=(const Kelvo_KVPair& a, const Kelvo_KVPair& b) { return !(a == b); }
