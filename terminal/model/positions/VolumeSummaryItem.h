#pragma once
// Lots of one key (an account) in a grouped-position count.
#include "Kelvo_String.h"

struct VolumeSummaryItem {
  int LongVolume = 0;
  int ShortVolume = 0;
  Kelvo_String Key;   // account id
  Kelvo_String Name;  // account name; only in the maps by key and name
};
