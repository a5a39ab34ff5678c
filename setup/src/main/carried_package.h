#pragma once
// The installer package of the desktop program, carried as one constant block
// of bytes in this program's image (placed there at build time, read in place).

#include <cstdint>
#include <span>

namespace movark::setup {

std::span<const uint8_t> carried_package();

}  // namespace movark::setup
