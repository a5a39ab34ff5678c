#pragma once
// The computer's name. Windows asks for the physical DNS host name
// (GetComputerNameExW, ComputerNamePhysicalDnsHostname); here it is the
// kernel's host name (gethostname), returned as the bytes the kernel holds,
// undecoded.

#include <string>

#include "platform/core/result.h"

namespace platform::os {

// Fails when the name cannot be read or is longer than 255 bytes.
Result<std::string> computer_name();

}  // namespace platform::os
