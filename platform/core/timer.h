#pragma once
// Delayed work for backends without timers of their own: one thread keeps the
// due times and hands each task to `post` (the UI-thread door) when it is due.
// Destroying the queue drops every task not yet handed over.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

class TimerQueue {
 public:
  using Post = std::function<void(std::function<void()>)>;
  explicit TimerQueue(Post post);
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // Any thread.
  void schedule(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  void loop();

  Post post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Equal due times keep their scheduling order (multimap inserts at the upper bound).
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
