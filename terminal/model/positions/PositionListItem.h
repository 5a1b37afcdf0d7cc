#pragma once
// One row of the position list. Deleting it never deletes the position.
#include "Kelvo_QueueObject.h"

class PositionInfo;

class PositionListItem : public Kelvo_QueueObject {
 public:
  explicit PositionListItem(PositionInfo* listed) : position(listed), key(0) {}

  PositionInfo* position;  // owned by its account
  int key;                 // carried along; nothing sorts by it
};
