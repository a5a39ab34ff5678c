#pragma once
// Shared modules loaded from bytes held in memory, the stand-in for loading a
// library from a program's own resources.
//
// The image is copied into an anonymous memory file (memfd) and the dynamic
// loader maps it from there: nothing is written to any file system. The
// module's own dependencies are loaded by the usual rules, and a dependency
// that cannot be loaded fails the load. Loaded modules stay for the life of
// the process (unloading toolkit libraries again is not safe).

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/result.h"

namespace platform::os {

// Loads the module and answers the address of its exported `symbol` (a plain
// C function or object), or why either could not be had. `name` labels the
// memory file (it shows in /proc/<pid>/maps as "/memfd:<name>").
Result<void*> load_module_symbol_from_memory(std::span<const uint8_t> image,
                                             const std::string& name, const char* symbol);

}  // namespace platform::os
