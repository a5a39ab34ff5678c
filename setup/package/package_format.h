#pragma once
// Layout of the self-extracting package: the package program's own image,
// then the payload (the desktop program, one Brotli stream), then a trailer
// of 16 bytes: the magic "MVKPKG01" and the payload's length, 8 bytes
// little-endian. The package finds its payload from the end of its own file.

#include <cstddef>
#include <cstdint>

namespace movark::package {

inline constexpr char kTrailerMagic[8] = {'M', 'V', 'K', 'P', 'K', 'G', '0', '1'};
inline constexpr std::size_t kTrailerSize = 16;

}  // namespace movark::package
