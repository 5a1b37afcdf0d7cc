/*
 * Empties a group's map, whose unique_ptr values free the summaries.
 */
#include "StringMapHolder.h"

StringMapHolder::StringMapHolder() = default;

StringMapHolder::~StringMapHolder() = default;

void StringMapHolder::Clear() { Summaries.clear(); }
