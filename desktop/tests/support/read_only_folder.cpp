#include "desktop/tests/support/read_only_folder.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace movark::testing {

namespace fs = std::filesystem;

namespace {

// What lets root write, list or chmod where the mode says no.
constexpr unsigned kOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// The thread's own capability sets (glibc has no wrapper for these calls).
bool thread_caps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

bool set_thread_caps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder)
    : folder_(std::move(folder)), mode_(fs::status(folder_).permissions()) {
  __user_cap_data_struct caps[2]{};
  if (!thread_caps(caps)) throw std::runtime_error("capget failed");
  const unsigned held = caps[0].effective & kOverrides;
  caps[0].effective &= ~held;
  fs::permissions(folder_, fs::perms(0555));
  if (held != 0 && !set_thread_caps(caps)) {
    fs::permissions(folder_, mode_);
    throw std::runtime_error("capset failed");
  }
  dropped_ = held;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (dropped_ != 0) {
    __user_cap_data_struct caps[2]{};
    if (thread_caps(caps)) {
      caps[0].effective |= dropped_;  // still permitted: only the effective set was lowered
      (void)set_thread_caps(caps);
    }
  }
  std::error_code ec;
  fs::permissions(folder_, mode_, ec);
}

}  // namespace movark::testing
