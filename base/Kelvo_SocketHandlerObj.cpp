/*
 * Gives the abstract handler base its out-of-line virtual destructor.
 */
#include "Kelvo_SocketHandlerObj.h"

Kelvo_SocketHandlerObj::~Kelvo_SocketHandlerObj() = default;
