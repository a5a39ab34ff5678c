#pragma once
// The system opener: hands a URL to the desktop's default handler for its
// scheme and waits until the handler has been started or has failed to start.
//
// Windows promises this through the shell's default-handler launch; the Linux
// form runs `xdg-open <url>` with posix_spawnp (the URL is one argv element,
// no shell is involved) and waits for its exit status: under a desktop
// xdg-open ends once it has started the handler, and reports a handler it
// cannot start as non-zero. Without a desktop it runs the browser in the
// foreground; still running after a short wait (2 s) counts as started.

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform::os {

class Opener {
 public:
  virtual ~Opener() = default;
  // Blocks the calling thread until the handler has started or failed to
  // (at most a short wait for the system opener).
  virtual Result<void> open(const std::string& url) = 0;
};

class SystemOpener : public Opener {
 public:
  Result<void> open(const std::string& url) override;
};

// Test double: records every URL and answers with an injectable failure.
class RecordingOpener : public Opener {
 public:
  Result<void> open(const std::string& url) override;
  std::vector<std::string> opened() const;
  // Every later open fails with this text (none: succeed).
  void fail_with(std::string error);

 private:
  mutable std::mutex opened_mutex_;
  std::vector<std::string> opened_;
  std::string failure_;
};

// Opens `url` with the system opener.
Result<void> open_with_default_handler(const std::string& url);

}  // namespace platform::os
