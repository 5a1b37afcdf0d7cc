#pragma once
// A window of the window registry. 0 is no window; a number is never given
// twice in a run, so a stale handle never reaches a newer window.
#include <cstdint>

using WndHandle = uint64_t;
