/*
 * Parses version text strictly from left to right. read_number and expect_dot move one shared
 * cursor through the three core numbers. After that, an optional '-' pre-release part and an
 * optional '+' build part are checked by check_identifiers, and any text still left is an error
 * that names its first character. Ordering splits identifiers at dots and compares them pair by
 * pair with compare_identifier, so compare_precedence and operator<=> use the same identifier
 * order. operator<=> only adds build metadata as a last tie-break after precedence.
 */
#include "desktop/src/update_binding/semver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace movark::update_binding {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// Bytes below 0x20, and bytes from 0x7f up, are shown as a hex escape, so a tab becomes '\x09'.
// Every other character is quoted as it is, which keeps error messages printable.
std::string describe(char c) {
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
    return std::string("'") + buf + "'";
  }
  return std::string("'") + c + "'";
}

// Reads one number of the core; advances `at`.
platform::Result<uint64_t> read_number(std::string_view text, std::size_t& at, const char* what) {
  const std::size_t start = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  // When no digit was consumed, the error says whether the input ended or which character stood
  // there. For example, "1." fails with "unexpected end of input while parsing minor version
  // number".
  if (at == start) {
    if (at == text.size())
      return platform::make_error(std::string("unexpected end of input while parsing ") + what);
    return platform::make_error("unexpected character " + describe(text[at]) + " while parsing " +
                                what);
  }
  // A number with more than one digit may not start with 0, so "01" is refused while a lone "0"
  // passes.
  if (text[start] == '0' && at - start > 1)
    return platform::make_error(std::string("invalid leading zero in ") + what);
  uint64_t value = 0;
  for (std::size_t i = start; i < at; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // The overflow test comes before the multiply-add: value*10+digit fits in u64 exactly when
    // value <= (UINT64_MAX-digit)/10. So 18446744073709551615 is read, while 18446744073709551616
    // fails at its last digit, because 1844674407370955161 > 1844674407370955160.
    if (value > (UINT64_MAX - digit) / 10)
      return platform::make_error(std::string("value of ") + what + " exceeds u64::MAX");
    value = value * 10 + digit;
  }
  return value;
}

// Consumes exactly one '.', where `after` names the number just read. For example, "1x" gives
// "unexpected character 'x' after major version number".
platform::Result<void> expect_dot(std::string_view text, std::size_t& at, const char* after) {
  if (at == text.size())
    return platform::make_error(std::string("unexpected end of input while parsing ") + after);
  if (text[at] != '.')
    return platform::make_error("unexpected character " + describe(text[at]) + " after " +
                                std::string(after));
  ++at;
  return {};
}

// Checks dot-separated identifiers; numeric pre-release identifiers may not
// have leading zeros (build identifiers may).
platform::Result<void> check_identifiers(std::string_view ids, bool pre) {
  const char* what = pre ? "pre-release identifier" : "build metadata";
  // An empty part, as in "1.0.0-" or "1.0.0+", is refused before any splitting.
  if (ids.empty()) return platform::make_error(std::string("empty identifier segment in ") + what);
  std::size_t start = 0;
  while (true) {
    std::size_t dot = ids.find('.', start);
    // Takes the text up to the next dot or the end. An empty piece between dots or at either end,
    // as in "a..b" or "a.", is refused.
    std::string_view id = ids.substr(start, dot == std::string_view::npos ? ids.npos : dot - start);
    if (id.empty()) return platform::make_error(std::string("empty identifier segment in ") + what);
    for (char c : id)
      if (!is_ident_char(c))
        return platform::make_error("unexpected character " + describe(c) + " in " + what);
    // This rule applies only to pre-release identifiers: "01" is refused there, while "0", "0a"
    // and a build identifier "01" all pass.
    if (pre && id.size() > 1 && id[0] == '0' && all_digits(id))
      return platform::make_error("invalid leading zero in pre-release identifier");
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return {};
}

// Keeps empty pieces as they are. Versions from parse_semver never hold an empty identifier,
// because check_identifiers refused one.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    out.push_back(s.substr(start, dot == std::string_view::npos ? s.npos : dot - start));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

// Numeric identifiers by value (leading zeros apart, then by written length),
// below alphanumeric ones, which compare as ASCII.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) {
    // Drops leading zeros but always keeps the last digit, so "007" becomes "7" and "000" becomes
    // "0".
    auto strip = [](std::string_view s) {
      std::size_t i = 0;
      while (i + 1 < s.size() && s[i] == '0') ++i;
      return s.substr(i);
    };
    std::string_view sa = strip(a), sb = strip(b);
    // Fewer significant digits means a smaller value, so numbers longer than 64 bits still order
    // correctly, and "9" < "10".
    if (auto c = sa.size() <=> sb.size(); c != 0) return c;
    if (auto c = sa.compare(sb) <=> 0; c != 0) return c;
    // Equal values that differ only in leading zeros, which only build identifiers can have, order
    // by written length: "7" comes before "007". This keeps the order strong.
    return a.size() <=> b.size();
  }
  if (an) return std::strong_ordering::less;
  if (bn) return std::strong_ordering::greater;
  // Byte-wise ASCII order, so "Beta" < "alpha" because upper-case letters have lower codes.
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  auto xs = split_dots(a), ys = split_dots(b);
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i)
    if (auto c = compare_identifier(xs[i], ys[i]); c != 0) return c;
  // When every shared position is equal, the longer list ranks higher, so "alpha" < "alpha.1".
  return xs.size() <=> ys.size();
}

}  // namespace

platform::Result<SemVer> parse_semver(std::string_view text) {
  if (text.empty()) return platform::make_error("empty string, expected a semver version");
  SemVer v;
  std::size_t at = 0;
  auto major = read_number(text, at, "major version number");
  if (!major) return platform::make_error(major.error());
  if (auto dot = expect_dot(text, at, "major version number"); !dot)
    return platform::make_error(dot.error());
  auto minor = read_number(text, at, "minor version number");
  if (!minor) return platform::make_error(minor.error());
  if (auto dot = expect_dot(text, at, "minor version number"); !dot)
    return platform::make_error(dot.error());
  auto patch = read_number(text, at, "patch version number");
  if (!patch) return platform::make_error(patch.error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;

  std::string_view rest = text.substr(at);
  if (!rest.empty() && rest[0] == '-') {
    std::size_t plus = rest.find('+');
    // pre is the rest without its leading '-' and cut before the first '+'. For "-beta.1+exp", pre
    // is "beta.1" and rest becomes "+exp".
    std::string_view pre = rest.substr(1, plus == std::string_view::npos ? rest.npos : plus - 1);
    if (auto ok = check_identifiers(pre, true); !ok) return platform::make_error(ok.error());
    v.pre = std::string(pre);
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus);
  }
  // Build runs to the end of the text. A second '+' would fall inside it and fail
  // check_identifiers, because '+' is not an identifier character.
  if (!rest.empty() && rest[0] == '+') {
    std::string_view build = rest.substr(1);
    if (auto ok = check_identifiers(build, false); !ok) return platform::make_error(ok.error());
    v.build = std::string(build);
    rest = {};
  }
  // Any leftover text is refused. For example, "1.0.0 " fails on the trailing space after the
  // patch number.
  if (!rest.empty())
    return platform::make_error("unexpected character " + describe(rest[0]) +
                                " after patch version number");
  return v;
}

// Empty pre and build parts are left out. Since parsing refuses leading zeros in the core numbers,
// a version from parse_semver prints back exactly as it was read.
std::string to_string(const SemVer& v) {
  std::string out =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) out += "-" + v.pre;
  if (!v.build.empty()) out += "+" + v.build;
  return out;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A version without a pre-release part outranks the same core with one, so 1.0.0 > 1.0.0-rc.1.
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (a.pre.empty()) return std::strong_ordering::equal;
  return compare_identifiers(a.pre, b.pre);
}

std::strong_ordering SemVer::operator<=>(const SemVer& other) const {
  if (auto c = compare_precedence(*this, other); c != 0) return c;
  // Build metadata is considered only when precedence is equal, and the side without build sorts
  // first. So 1.0.0 < 1.0.0+b here, while compare_precedence calls them equal.
  if (build.empty() != other.build.empty())
    return build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  if (build.empty()) return std::strong_ordering::equal;
  return compare_identifiers(build, other.build);
}

}  // namespace movark::update_binding
