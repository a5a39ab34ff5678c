#include "setup/src/main/carried_package.h"

// MOVARK_PACKAGE_FILE is the built package; the assembler copies it into the
// read-only data of this object file unchanged.
__asm__(
    ".pushsection .rodata.movark_package, \"a\", @progbits\n"
    ".balign 16\n"
    ".hidden movark_package_begin\n"
    ".globl movark_package_begin\n"
    "movark_package_begin:\n"
    ".incbin \"" MOVARK_PACKAGE_FILE
    "\"\n"
    ".hidden movark_package_end\n"
    ".globl movark_package_end\n"
    "movark_package_end:\n"
    ".popsection\n");

extern "C" const uint8_t movark_package_begin[];
extern "C" const uint8_t movark_package_end[];

namespace movark::setup {

std::span<const uint8_t> carried_package() {
  return {movark_package_begin,
          static_cast<std::size_t>(movark_package_end - movark_package_begin)};
}

}  // namespace movark::setup
