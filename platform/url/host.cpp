// Host parsing: IPv6, IPv4 (with its hex, octal and shortened forms), ASCII
// domains and opaque hosts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.h"
#include "platform/url/url_internal.h"

namespace platform::url {
namespace {

// Bytes refused anywhere in an opaque host or a domain; any one of them makes parse_host fail.
bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  // Domains also refuse C0 controls, DEL and '%'; this check runs after percent-decoding, so a '%'
  // left by then is one that did not start a valid escape, such as "%zz".
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Only well-formed %XX escapes are decoded, in either letter case, and a stray or short '%' is
// copied unchanged; for example "%41b" becomes "Ab".
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && detail::is_hex(in[i + 1]) &&
        detail::is_hex(in[i + 2])) {
      out.push_back(
          static_cast<char>(detail::hex_value(in[i + 1]) * 16 + detail::hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// ---- IPv6 ----

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  size_t p = 0;
  const size_t n = in.size();
  auto at = [&](size_t i) -> int { return i < n ? static_cast<unsigned char>(in[i]) : -1; };

  // A leading ':' is only valid as the start of "::".
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece;
    compress = piece;
  }
  while (at(p) != -1) {
    // A ninth piece would run past the array.
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" is refused.
      if (compress != -1) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // At most four hex digits form a piece; a fifth leaves p on a hex digit, which the checks
    // below reject.
    while (length < 4 && at(p) != -1 && detail::is_hex(static_cast<char>(at(p)))) {
      value = value * 16 + detail::hex_value(static_cast<char>(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read begin a dotted IPv4 tail, so p steps back to reread them as decimal.
      // The tail needs two free pieces, hence piece may be at most 6.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!detail::is_digit(at(p))) return std::nullopt;
        while (detail::is_digit(at(p))) {
          int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;  // no leading zeros
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Each number shifts into the current piece, two numbers per piece, so 1.2 gives 0x0102.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      // The dotted tail must hold exactly four numbers, and it ends the address.
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single ':' at the very end is refused.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // swaps counts the pieces parsed after "::"; they are moved to the end, filling from piece 7
    // backwards, which leaves zeros where "::" stood.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    // Without "::", all eight pieces must be present.
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1;
  // best starts at 1, so a single zero piece is never compressed; only a strictly longer run
  // replaces the one already found, so ties keep the earlier run.
  int best = 1;
  for (int i = 0; i < 8;) {
    if (a[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static const char* kHex = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && a[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // After an earlier piece, its trailing ':' is already written, so one more makes "::"; at
      // the start both colons are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    unsigned v = a[i];
    // Pieces are written in lower-case hex without leading zeros; the do/while makes a zero piece
    // print as "0".
    do {
      piece.insert(piece.begin(), kHex[v & 0xF]);
      v >>= 4;
    } while (v != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ---- IPv4 ----

// Values above 2^32 are clamped there: they fail the range checks anyway.
constexpr std::uint64_t kTooBig = std::uint64_t{1} << 33;

// Reads one dotted part as a number. A "0x" or "0X" prefix means hex, a leading 0 followed by more
// characters means octal, and anything else is decimal; "0x" alone gives 0, and "08" is refused as
// octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
  if (in.empty()) return std::nullopt;
  int radix = 10;
  if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
    in.remove_prefix(2);
    radix = 16;
  } else if (in.size() >= 2 && in[0] == '0') {
    in.remove_prefix(1);
    radix = 8;
  }
  if (in.empty()) return 0;
  std::uint64_t value = 0;
  for (char ch : in) {
    int digit;
    if (radix == 16) {
      if (!detail::is_hex(ch)) return std::nullopt;
      digit = detail::hex_value(ch);
    } else {
      if (ch < '0' || ch > (radix == 8 ? '7' : '9')) return std::nullopt;
      digit = ch - '0';
    }
    value = value * radix + digit;
    // Clamping keeps long inputs from overflowing 64 bits, and any clamped value still fails the
    // IPv4 range checks.
    if (value > kTooBig) value = kTooBig;
  }
  return value;
}

// Always returns at least one part: "" gives one empty part, and "a." gives "a" and an empty part.
std::vector<std::string_view> split_dots(std::string_view in) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = in.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(in.substr(start));
      return parts;
    }
    parts.push_back(in.substr(start, dot - start));
    start = dot + 1;
  }
}

// Decides whether a special host must be read as IPv4. One trailing empty label is ignored, then
// the last label counts as a number if it is all decimal digits or parses as an IPv4 number. So
// "example.0x1" ends in a number and "a.1b" does not.
bool ends_in_a_number(std::string_view in) {
  auto parts = split_dots(in);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char ch : last) all_digits = all_digits && detail::is_digit(ch);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
  auto parts = split_dots(in);
  // One trailing dot is allowed, as in "1.2.3.4.".
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t v) {
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
         std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

// ---- Punycode (only to tell a well-formed "xn--" label from a broken one) ----

int punycode_digit(char ch) {
  // Maps a Punycode digit: letters in either case give 0 to 25, decimal digits give 26 to 35, and
  // anything else gives -1.
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= '0' && ch <= '9') return ch - '0' + 26;
  return -1;
}

// Punycode bias adaptation with base 36, tmin 1, tmax 26, skew 38 and damp 700; the first
// adaptation divides by damp and later ones divide by 2.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / 700 : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((36 - 1) * 26) / 2) {
    delta /= 35;
    k += 36;
  }
  return k + (36 * delta) / (delta + 38);
}

// Decodes a Punycode label body. Characters before the last '-' are copied as basic code points,
// and each later run of digits is a variable-length integer that gives the next code point and its
// insert position. It fails on a truncated integer, a non-digit, any step past 0x7FFFFFFF, or a
// result above U+10FFFF or in the surrogate range.
std::optional<std::vector<char32_t>> punycode_decode(std::string_view in) {
  constexpr std::uint32_t kMax = 0x7FFFFFFF;
  std::vector<char32_t> out;
  size_t basic = in.rfind('-');
  size_t pos = 0;
  if (basic != std::string_view::npos) {
    for (size_t i = 0; i < basic; ++i) out.push_back(static_cast<unsigned char>(in[i]));
    pos = basic + 1;
  }
  std::uint32_t n = 128, i = 0, bias = 72;
  while (pos < in.size()) {
    std::uint32_t old_i = i, w = 1;
    for (std::uint32_t k = 36;; k += 36) {
      if (pos >= in.size()) return std::nullopt;
      int digit = punycode_digit(in[pos++]);
      if (digit < 0) return std::nullopt;
      // Checked before adding, so that i never wraps.
      if (static_cast<std::uint32_t>(digit) > (kMax - i) / w) return std::nullopt;
      i += digit * w;
      // The threshold t is clamped between 1 and 26 around the current bias.
      std::uint32_t t = k <= bias ? 1 : (k >= bias + 26 ? 26 : k - bias);
      if (static_cast<std::uint32_t>(digit) < t) break;
      if (w > kMax / (36 - t)) return std::nullopt;
      w *= 36 - t;
    }
    std::uint32_t count = static_cast<std::uint32_t>(out.size()) + 1;
    bias = adapt(i - old_i, count, old_i == 0);
    if (i / count > kMax - n) return std::nullopt;
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    // i, kept modulo the output length plus one, is the insert position.
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

// An "xn--" label passes only when its body decodes to a non-empty sequence that has at least one
// non-ASCII code point and no C1 control, so a body that decodes to pure ASCII is refused.
bool valid_xn_label(std::string_view rest) {
  auto decoded = punycode_decode(rest);
  if (!decoded || decoded->empty()) return false;
  bool any_non_ascii = false;
  for (char32_t cp : *decoded) {
    if (cp >= 0x80 && cp <= 0x9F) return false;  // C1 controls are never valid
    any_non_ascii = any_non_ascii || cp >= 0x80;
  }
  return any_non_ascii;
}

// Lower-cases an already percent-decoded domain. Any byte at or above 0x80 refuses it instead of
// being IDNA-mapped, every "xn--" label must be well formed, and an empty result is refused.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (char ch : domain) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) return std::nullopt;  // non-ASCII domains are refused, see url.h
    out.push_back(detail::to_lower(ch));
  }
  for (auto label : split_dots(out)) {
    if (label.size() >= 4 && label.substr(0, 4) == "xn--" && !valid_xn_label(label.substr(4))) {
      return std::nullopt;
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

// Picks one of three paths. Bracketed input is IPv6. For a non-special scheme, empty input is an
// empty host and anything else is opaque: forbidden bytes refuse it, and the rest is kept and
// percent-encoded with the C0-control set, so "%41" stays "%41". For a special scheme the input is
// percent-decoded, lower-cased and checked, then read as IPv4 when its last label is a number and
// kept as a domain otherwise.
std::optional<Host> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return Host{HostType::kIpv6, serialize_ipv6(*address)};
  }
  if (!special) {
    if (input.empty()) return Host{HostType::kEmpty, ""};
    for (char ch : input) {
      if (is_forbidden_host_byte(static_cast<unsigned char>(ch))) return std::nullopt;
    }
    std::string out;
    detail::percent_encode_append(out, input, detail::EncodeSet::kC0Control);
    return Host{HostType::kOpaque, std::move(out)};
  }
  // Special schemes never allow an empty host.
  if (input.empty()) return std::nullopt;
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  for (char ch : *ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  // A numeric last label commits the host to IPv4: if that parse fails, the host is refused rather
  // than kept as a domain.
  if (ends_in_a_number(*ascii)) {
    auto ipv4 = parse_ipv4(*ascii);
    if (!ipv4) return std::nullopt;
    return Host{HostType::kIpv4, serialize_ipv4(*ipv4)};
  }
  return Host{HostType::kDomain, std::move(*ascii)};
}

}  // namespace platform::url
