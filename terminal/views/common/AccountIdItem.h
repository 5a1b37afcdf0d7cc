#pragma once
// One account id in a Kelvo_Queue, so that ids sort with Kelvo_Queue::QSort.
#include <string>

#include "Kelvo_QueueObject.h"

class AccountIdItem : public Kelvo_QueueObject {
 public:
  explicit AccountIdItem(std::string id) : id(std::move(id)) {}
  std::string id;
};
