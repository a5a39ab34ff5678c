#pragma once
// Semantic versions (Semantic Versioning 2.0.0): strict reading, the usual
// text form, and two orders.
//
// operator<=> is a total order consistent with equality of all five parts:
// major, minor, patch as numbers, then pre-release precedence (a version
// without one ranks above the same version with one), then build metadata as
// the final tie-break. `compare_precedence` is the same order without that
// tie-break: build metadata never makes one release newer than another.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace movark::update_binding {

struct SemVer {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers, empty: none
  std::string build;  // dot-separated identifiers, empty: none

  bool operator==(const SemVer&) const = default;
  std::strong_ordering operator<=>(const SemVer& other) const;
};

// Reads `text` exactly (no trimming, no leading "v"). The error describes the
// first fault, e.g. "unexpected character 'v' while parsing major version number".
platform::Result<SemVer> parse_semver(std::string_view text);

// "1.0.22", "1.0.22-beta.1", "1.0.22+build5".
std::string to_string(const SemVer& version);

// Major, minor, patch and pre-release only.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);
// True when `release` has higher precedence than `current`.
inline bool is_newer(const SemVer& release, const SemVer& current) {
  return compare_precedence(release, current) == std::strong_ordering::greater;
}

}  // namespace movark::update_binding
