/*
 * Runs body on a new pthread with the given stack size and joins it before returning, so body may
 * refer to the caller's locals.
 */
#include "platform/core/thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace platform {

namespace {
void* trampoline(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}
}  // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return make_error("pthread_attr_init failed");
  // A rejected size skips thread creation, and its code is reported through the same strerror
  // path.
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // The join below keeps body alive until the thread ends; const_cast is needed only to fit
  // pthread's void* argument.
  if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error(std::string("cannot create thread: ") + std::strerror(rc));
  rc = pthread_join(thread, nullptr);
  if (rc != 0) return make_error(std::string("cannot join thread: ") + std::strerror(rc));
  return {};
}

}  // namespace platform
