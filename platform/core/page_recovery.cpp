/*
 * Each end is compared with the previous one, then becomes the new previous end.
 */
#include "platform/core/page_recovery.h"

namespace platform {

PageRecovery PageRecoveryRule::process_ended(Clock::time_point now) {
  // Ends at 0 s and 30 s give ShowCrashPage; ends at 0 s and 90 s give Reload.
  const bool again = last_end_ && now - *last_end_ < kRepeatWindow;
  last_end_ = now;
  return again ? PageRecovery::ShowCrashPage : PageRecovery::Reload;
}

}  // namespace platform
