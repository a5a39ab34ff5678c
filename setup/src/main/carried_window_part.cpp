/*
 * Loads the window part carried in this program's read-only data straight from memory and answers
 * its entry function, or the loader's error text.
 */
#include "platform/os/memory_module.h"
#include "setup/src/main/carry.h"
#include "setup/src/main/window_part.h"

// MOVARK_WINDOW_PART_FILE is the built window part.
MOVARK_CARRY_FILE(movark_window_part, MOVARK_WINDOW_PART_FILE);

namespace movark::setup {

platform::Result<WindowPartEntry> load_carried_window_part() {
  // The span covers the carried bytes between their begin and end symbols; nothing is copied
  // before loading.
  std::span<const uint8_t> image{
      movark_window_part_begin,
      static_cast<std::size_t>(movark_window_part_end - movark_window_part_begin)};
  auto entry = platform::os::load_module_symbol_from_memory(image, "movark-setup-window",
                                                            kWindowEntrySymbol);
  if (!entry) return platform::make_error(entry.error());
  // On success the found symbol's address is cast to the entry type from window_part.h.
  return reinterpret_cast<WindowPartEntry>(*entry);
}

}  // namespace movark::setup
