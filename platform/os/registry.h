#pragma once
// The per-user registry (HKEY_CURRENT_USER), as a small file store.
//
// Each key is one JSON file under the user's data folder:
//   <roaming_app_data()>/registry/HKEY_CURRENT_USER/<sub\key\path>/values.json
//   {"<value name>": {"type": "REG_SZ", "data": "<text>"}, ...}
// Key path parts are separated by "\" as on Windows; an empty part, "." or
// ".." is refused. Texts are kept as UTF-8. A key file is replaced whole
// (write_atomic), so a reader sees either the old or the new set of values.
// There is no machine-wide hive: only the current user's store exists.
//
// get_string_value keeps the promise of RegGetValueW with RRF_RT_REG_SZ into
// a buffer of `buffer_bytes`: a missing key or value, a value of another
// type, and a value whose UTF-16 form with its terminating NUL does not fit
// the buffer all fail.

#include <filesystem>
#include <map>
#include <string>

#include "platform/core/result.h"

namespace platform::os {

inline constexpr const char* kRegSz = "REG_SZ";

struct RegValue {
  std::string type = kRegSz;  // "REG_SZ", "REG_DWORD", ...
  std::string data;
};

// Folder of the current user's hive.
Result<std::filesystem::path> registry_root();

Result<std::string> get_string_value(const std::string& sub_key, const std::string& name,
                                     std::size_t buffer_bytes);

// Sets the values (others of the key stay), creating the key when missing.
Result<void> set_values(const std::string& sub_key, const std::map<std::string, RegValue>& values);

// Removes the key with all its values; a missing key is success.
Result<void> delete_key(const std::string& sub_key);

// Length of `utf8` in UTF-16 units (an ill-formed sequence counts as one U+FFFD).
std::size_t utf16_length(const std::string& utf8);

}  // namespace platform::os
