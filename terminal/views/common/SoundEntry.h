#pragma once
// The sound chosen for one event (a row of table SOUNDTIP in memory).
// Sound types: 0 silent, 1 the beep, 2 the wave file named in fileName.
#include <string>

class SoundEntry {
 public:
  static constexpr int kSilent = 0;
  static constexpr int kBeep = 1;
  static constexpr int kWaveFile = 2;

  int ID = -1;
  int soundType = kSilent;
  std::string fileName;  // GBK, as the file picker gave it
  SoundEntry* next = nullptr;
};
