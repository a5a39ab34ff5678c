#pragma once
// Joins texts by appending them one after another. GCC 12 at -O2 misreads
// some `"text" + std::string` chains as copies beyond the largest object
// (-Wstringop-overflow); appending says the same without the false alarm.

#include <initializer_list>
#include <string>
#include <string_view>

namespace movark::testing {

inline std::string join_text(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

}  // namespace movark::testing
