#pragma once
// Where diagnostic lines for the standard error stream go. The program uses
// the real stream; tests hand in a capturing sink.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // Writes one line; a newline is added. Safe from any thread.
  virtual void write_line(std::string_view line) = 0;
};

class StderrSink : public ErrorSink {
 public:
  void write_line(std::string_view line) override;
};

class CapturingSink : public ErrorSink {
 public:
  void write_line(std::string_view line) override;
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex lines_mutex_;
  std::vector<std::string> lines_;
};

}  // namespace platform::os
