/*
 * StderrSink adds the newline, writes the line with one fwrite and flushes at once. CapturingSink
 * appends each line under a mutex, and lines() returns a copy of them.
 */
#include "platform/os/stderr_sink.h"

#include <cstdio>

namespace platform::os {

void StderrSink::write_line(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void CapturingSink::write_line(std::string_view line) {
  std::lock_guard lock(lines_mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> CapturingSink::lines() const {
  std::lock_guard lock(lines_mutex_);
  return lines_;
}

}  // namespace platform::os
