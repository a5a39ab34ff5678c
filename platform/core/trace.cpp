/*
 * Opens the trace file named in PLATFORM_TRACE_FILE on first use and keeps its descriptor for the
 * life of the process. mark prefixes each text with a monotonic timestamp.
 */
#include "platform/core/trace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::trace {

namespace {

int trace_fd() {
  // A static local is initialised once, even with concurrent callers; an unset or empty variable,
  // or a failed open, leaves -1.
  static const int fd = [] {
    const char* path = std::getenv("PLATFORM_TRACE_FILE");
    if (!path || !*path) return -1;
    return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }();
  return fd;
}

}  // namespace

bool enabled() { return trace_fd() >= 0; }

void mark(std::string_view what) {
  const int fd = trace_fd();
  if (fd < 0) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char stamp[32];
  // The timestamp is in microseconds: a tv_nsec of 5000000 prints as "005000".
  int n = std::snprintf(stamp, sizeof stamp, "%lld.%06ld ", static_cast<long long>(now.tv_sec),
                        now.tv_nsec / 1000);
  std::string line(stamp, n > 0 ? static_cast<size_t>(n) : 0);
  line.append(what);
  line.push_back('\n');
  (void)!::write(fd, line.data(), line.size());
}

}  // namespace platform::trace
