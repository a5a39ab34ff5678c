#pragma once
// An asynchronous lock without payload: one holder at a time, waiters served
// in the order in which they asked. Asking never blocks; the waiter's
// continuation is handed to a scheduler (the async run time) once every
// earlier holder has released, so no thread sits waiting for its turn.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace movark::auth_store {

class FifoLock {
 public:
  using Schedule = std::function<void(std::function<void()>)>;

  // Proof of holding the lock. Copies share one hold; the lock passes on when
  // the last copy is released or destroyed (also when the scheduler drops the
  // continuation unrun).
  class Guard {
   public:
    Guard() = default;
    void release() { hold_.reset(); }
    bool holds() const { return hold_ != nullptr; }

   private:
    friend class FifoLock;
    struct Hold {
      explicit Hold(FifoLock* l) : lock(l) {}
      Hold(const Hold&) = delete;
      Hold& operator=(const Hold&) = delete;
      ~Hold() { lock->pass_on(); }
      FifoLock* lock;
    };
    std::shared_ptr<Hold> hold_;
  };

  FifoLock() = default;
  FifoLock(const FifoLock&) = delete;
  FifoLock& operator=(const FifoLock&) = delete;

  // Queues `then`; `schedule` runs it with the guard when its turn comes.
  // Safe from any thread; the lock must outlive every guard.
  void lock(Schedule schedule, std::function<void(Guard)> then);

  // True while someone holds the lock (for tests).
  bool held() const;
  std::size_t waiting() const;

 private:
  struct Waiter {
    Schedule schedule;
    std::function<void(Guard)> then;
  };
  void pass_on();
  void hand_to(Waiter w);

  mutable std::mutex mutex_;  // guards held_ and waiters_
  bool held_ = false;
  std::deque<Waiter> waiters_;
};

}  // namespace movark::auth_store
