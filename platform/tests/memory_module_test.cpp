// Shared modules loaded from bytes in memory.
#include "platform/os/memory_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> read_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of /proc/self/maps that map `name`.
std::vector<std::string> mappings_of(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> found;
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) found.push_back(line);
  return found;
}

TEST(MemoryModule, loads_a_module_from_memory_and_finds_its_entry) {
  auto image = read_bytes(TEST_MODULE);
  ASSERT_FALSE(image.empty());
  auto entry =
      platform::os::load_module_symbol_from_memory(image, "module-under-test", "test_module_entry");
  ASSERT_TRUE(entry) << entry.error();
  auto call = reinterpret_cast<int (*)(int)>(*entry);
  EXPECT_EQ(call(5), 11);
  EXPECT_EQ(call(5), 12);  // its own state lives on
  // Mapped from the memory file alone: no copy of it on any file system.
  auto maps = mappings_of("module-under-test");
  ASSERT_FALSE(maps.empty());
  for (const auto& line : maps)
    EXPECT_NE(line.find(" /memfd:module-under-test"), std::string::npos) << line;
  EXPECT_TRUE(mappings_of("platform_test_module").empty());
}

TEST(MemoryModule, answers_why_a_module_or_its_entry_cannot_be_had) {
  auto image = read_bytes(TEST_MODULE);
  std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'};
  struct Case {
    const char* what;
    std::span<const uint8_t> bytes;
    const char* symbol;
    const char* error_part;
  } cases[] = {
      {"empty", {}, "test_module_entry", "the module is empty"},
      {"not a module", text, "test_module_entry", "/proc/self/fd/"},
      {"missing entry", image, "no_such_entry", "no_such_entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A module loaded just before must not be taken for the next one.
    ASSERT_TRUE(
        platform::os::load_module_symbol_from_memory(image, "good-module", "test_module_entry"));
    auto entry = platform::os::load_module_symbol_from_memory(c.bytes, "bad-module", c.symbol);
    ASSERT_FALSE(entry);
    EXPECT_NE(entry.error().find(c.error_part), std::string::npos) << entry.error();
  }
}

}  // namespace
