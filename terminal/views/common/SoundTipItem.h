#pragma once
// One request to the sound thread. The producer allocates it; the sound
// thread deletes it once handled.
#include <string>

#include "Kelvo_QueueObject.h"

class SoundTipItem : public Kelvo_QueueObject {
 public:
  static constexpr int kPlay = 0;    // play the sound of ID
  static constexpr int kChange = 1;  // entry ID takes sound type argument and fileName (memory only)
  static constexpr int kBeep = 3;    // beep of ID Hz for argument ms

  SoundTipItem() = default;
  SoundTipItem(int kind, int id, int argument = -1) : kind(kind), ID(id), argument(argument) {}

  int kind = -1;
  int ID = -1;
  int argument = -1;
  std::string fileName;
};
