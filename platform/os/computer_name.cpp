#include "platform/os/computer_name.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/fs.h"

namespace platform::os {

Result<std::string> computer_name() {
  // One byte more than the longest accepted name, so a cut name shows.
  char buf[257];
  std::memset(buf, 0, sizeof buf);
  if (::gethostname(buf, sizeof buf - 1) != 0) return make_error(os_error_text(errno));
  std::size_t len = ::strnlen(buf, sizeof buf);
  if (len > 255) return make_error("host name too long");
  return std::string(buf, len);
}

}  // namespace platform::os
