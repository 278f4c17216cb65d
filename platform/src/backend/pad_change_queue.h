// pad_change_queue.h - one pad's changes waiting for PadTakeChanges, bounded, as every back-end that has them keeps them.
#pragma once

#include <algorithm>
#include <deque>

#include "backend/backend.h"

namespace backend {

// Keeps nothing until Watch; then up to PAD_CHANGES_KEPT changes, the oldest
// first, dropping the newest beyond that and remembering that it did.
class PadChangeQueue {
 public:
  bool Watching() const { return watching_; }
  void Watch() { watching_ = true; }
  // Forgets what waits, and stops keeping.
  void Stop() {
    watching_ = false;
    lost_ = false;
    changes_.clear();
  }
  void Push(const PadChange& change) {
    if (!watching_) return;
    if (changes_.size() >= static_cast<size_t>(PAD_CHANGES_KEPT)) {
      lost_ = true;
      return;
    }
    changes_.push_back(change);
  }
  // As Backend::PadTakeChanges, for a queue already watched.
  int Take(PadChange* out, int max, bool* lost) {
    int n = static_cast<int>(std::min<size_t>(changes_.size(), max > 0 ? static_cast<size_t>(max) : 0));
    std::copy(changes_.begin(), changes_.begin() + n, out);
    changes_.erase(changes_.begin(), changes_.begin() + n);
    if (lost) *lost = lost_;
    lost_ = false;
    return n;
  }

 private:
  bool watching_ = false;
  bool lost_ = false;
  std::deque<PadChange> changes_;
};

}  // namespace backend
