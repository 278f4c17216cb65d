// event_queue.h - the SDL back-end's queue of translated events: fixed room, constant-time push and pop.
#pragma once

#include <cstddef>

#include "backend/backend.h"
#include "backend/common/wait.h"

namespace backend {

// A ring of events waiting for PollEvent. It never allocates and never
// grows: what does not fit stays in SDL's own queue until there is room.
class EventQueue {
 public:
  static constexpr size_t CAPACITY = 512;

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == CAPACITY; }
  size_t Size() const { return count_; }
  // Whether an event that ends a wait (EndsWait) is among the queued events.
  bool HoldsWakingInput() const { return waking_ > 0; }

  // False, leaving the queue as it was, when it is full.
  bool Push(const Event& e) {
    if (Full()) return false;
    events_[(first_ + count_) % CAPACITY] = e;
    ++count_;
    if (EndsWait(e)) ++waking_;
    return true;
  }
  // False when it is empty.
  bool Pop(Event* out) {
    if (Empty()) return false;
    *out = events_[first_];
    first_ = (first_ + 1) % CAPACITY;
    --count_;
    if (EndsWait(*out)) --waking_;
    return true;
  }

 private:
  Event events_[CAPACITY];
  size_t first_ = 0, count_ = 0, waking_ = 0;
};

}  // namespace backend
