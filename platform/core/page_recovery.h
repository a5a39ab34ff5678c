#pragma once
// What a window does when the engine's process behind its page ends (a
// crash, the system's out-of-memory killer): it loads the page again, so it
// never stays frozen on its last frame. When the process ends again within a
// short time, reloading would only loop; the window shows its built-in page
// instead, which says so and leaves the reload to the user.

#include <chrono>
#include <optional>

namespace platform {

enum class PageRecovery { Reload, ShowCrashPage };

class PageRecoveryRule {
 public:
  using Clock = std::chrono::steady_clock;
  // Two ends closer together than this: a page that cannot live.
  static constexpr std::chrono::seconds kRepeatWindow{60};

  // The answer to an end of the page's process at `now`.
  PageRecovery process_ended(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_end_;
};

}  // namespace platform
