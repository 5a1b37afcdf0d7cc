/*
 * Gives the abstract engine interface its out-of-line virtual destructor.
 */
#include "Kelvo_SocketManagerHelper.h"

Kelvo_SocketManagerHelper::~Kelvo_SocketManagerHelper() = default;
