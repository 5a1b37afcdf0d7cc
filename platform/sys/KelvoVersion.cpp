/*
 * Returns the version text fixed at compile time by KELVO_VERSION_STRING.
 */
#include "KelvoVersion.h"

const char* KelvoVersionString() { return KELVO_VERSION_STRING; }
