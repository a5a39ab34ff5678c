/*
 * Exposes the package bytes placed in read-only data by the carry macro as a span, read in place.
 */
#include "setup/src/main/carried_package.h"

#include "setup/src/main/carry.h"

// MOVARK_PACKAGE_FILE is the built package.
MOVARK_CARRY_FILE(movark_package, MOVARK_PACKAGE_FILE);

namespace movark::setup {

std::span<const uint8_t> carried_package() {
  // The length is the distance between the end and begin symbols.
  return {movark_package_begin,
          static_cast<std::size_t>(movark_package_end - movark_package_begin)};
}

}  // namespace movark::setup
