/*
 * `held_` and the waiter queue, guarded by `mutex_`, decide each turn. lock either takes a free
 * lock or joins the queue. When the last copy of a Guard goes, its Hold destructor calls pass_on,
 * which hands the next waiter to that waiter's own scheduler or frees the lock.
 */
#include "desktop/src/auth_store/fifo_lock.h"

namespace movark::auth_store {

void FifoLock::lock(Schedule schedule, std::function<void(Guard)> then) {
  {
    std::lock_guard<std::mutex> lk(mutex_);
    if (held_) {
      waiters_.push_back({std::move(schedule), std::move(then)});
      return;
    }
    held_ = true;
  }
  // Handed on outside `mutex_`, so a scheduler that runs the task inline can release the guard
  // without deadlocking.
  hand_to({std::move(schedule), std::move(then)});
}

void FifoLock::hand_to(Waiter w) {
  Guard g;
  g.hold_ = std::make_shared<Guard::Hold>(this);
  w.schedule([then = std::move(w.then), g]() mutable {
    Guard mine = std::move(g);
    then(std::move(mine));
  });
}

void FifoLock::pass_on() {
  Waiter next;
  {
    std::lock_guard<std::mutex> lk(mutex_);
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  hand_to(std::move(next));
}

bool FifoLock::held() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return held_;
}

std::size_t FifoLock::waiting() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return waiters_.size();
}

}  // namespace movark::auth_store
