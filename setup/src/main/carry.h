#pragma once
// Carries a file built earlier as a constant block of bytes in this program's
// read-only data: the assembler copies `file` in unchanged, between the
// symbols `name`_begin and `name`_end.

#include <cstdint>

#define MOVARK_CARRY_FILE(name, file)      \
  __asm__(".pushsection .rodata." #name    \
          ", \"a\", @progbits\n"           \
          ".balign 16\n"                   \
          ".hidden " #name                 \
          "_begin\n"                       \
          ".globl " #name "_begin\n" #name \
          "_begin:\n"                      \
          ".incbin \"" file                \
          "\"\n"                           \
          ".hidden " #name                 \
          "_end\n"                         \
          ".globl " #name "_end\n" #name   \
          "_end:\n"                        \
          ".popsection\n");                \
  extern "C" const uint8_t name##_begin[]; \
  extern "C" const uint8_t name##_end[]
