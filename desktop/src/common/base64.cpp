/*
 * Strict standard base64: decode_base64 reads full four-symbol groups by table lookup and checks
 * the final group on its own for padding, length and zero spare bits before writing its one to
 * three bytes. encode_base64 packs each three input bytes into four alphabet symbols and pads a
 * short end with "=". Error texts come from invalid_symbol and inline make_error calls.
 */
#include "desktop/src/common/base64.h"

#include <array>

namespace movark::common {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;
constexpr uint8_t kPad = '=';

// Every byte outside the alphabet, "=" included, maps to kInvalid, so a padding sign among the
// full groups is reported as an invalid symbol.
constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<uint8_t, 256> kTable = make_table();

platform::Error invalid_symbol(std::size_t offset, uint8_t byte) {
  return platform::make_error("Invalid symbol " + std::to_string(byte) + ", offset " +
                              std::to_string(offset) + ".");
}

}  // namespace

// The last group (up to four symbols) is read apart from the rest because only
// it may carry padding; every earlier "=" is an invalid symbol. A lone symbol
// left over at the end is reported as a bad symbol rather than a bad length
// when that symbol is not in the alphabet (a stray line feed, say).
platform::Result<std::string> decode_base64(std::string_view text) {
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t n = text.size();
  const std::size_t rem = n % 4;
  // A single leftover symbol that is not in the alphabet is reported as that symbol, before any
  // earlier group is read.
  if (rem == 1) {
    uint8_t last = in[n - 1];
    if (last != kPad && kTable[last] == kInvalid) return invalid_symbol(n - 1, last);
  }
  std::size_t body = n - rem;
  // With no remainder the last full group is held back for the tail pass, the only one that may
  // hold padding; 8 symbols give a body of 4, and empty input a body of 0.
  if (rem == 0) body = body >= 4 ? body - 4 : 0;

  std::string out;
  // Three spare bytes give room for the tail; the string is cut to the written length at the end.
  out.resize(body / 4 * 3 + 3);
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  std::size_t w = 0;
  for (std::size_t i = 0; i < body; i += 4) {
    uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      uint8_t m = kTable[in[i + k]];
      if (m == kInvalid) return invalid_symbol(i + k, in[i + k]);
      group = (group << 6) | m;
    }
    o[w++] = static_cast<uint8_t>(group >> 16);
    o[w++] = static_cast<uint8_t>(group >> 8);
    o[w++] = static_cast<uint8_t>(group);
  }

  uint8_t morsels[4] = {0, 0, 0, 0};
  std::size_t morsel_count = 0;
  std::size_t pad_count = 0;
  std::size_t first_pad = 0;
  uint8_t last_symbol = 0;
  for (std::size_t k = 0; body + k < n; ++k) {
    uint8_t b = in[body + k];
    if (b == kPad) {
      // Padding may only follow two or three symbols of the final group.
      if (k < 2) return invalid_symbol(body + k, b);
      if (pad_count == 0) first_pad = k;
      ++pad_count;
      continue;
    }
    // A symbol after padding is reported at the offset of the first "=" of the run.
    if (pad_count > 0) return invalid_symbol(body + first_pad, kPad);
    last_symbol = b;
    uint8_t m = kTable[b];
    if (m == kInvalid) return invalid_symbol(body + k, b);
    morsels[morsel_count++] = m;
  }
  // Fewer than two symbols cannot make a byte: "AAAAA" ends with one symbol and gives "Invalid
  // input length: 5".
  if (n > 0 && morsel_count < 2) {
    return platform::make_error("Invalid input length: " + std::to_string(body + morsel_count));
  }
  // Symbols and padding together must fill four places, so "AA" and "AA=" fail while "AA=="
  // passes.
  if ((pad_count + morsel_count) % 4 != 0) return platform::make_error("Invalid padding");

  const std::size_t tail_bytes = morsel_count * 6 / 8;
  // Up to four six-bit values are packed into bits 31 to 8, and the bits below the tail_bytes
  // whole bytes must be zero. For "AQ==", Q is 16, tail is 0x01000000, the mask 0x00FFFFFF leaves
  // nothing and one byte 0x01 results; "AR==" leaves bit 20 set and fails.
  const uint32_t tail = (uint32_t{morsels[0]} << 26) | (uint32_t{morsels[1]} << 20) |
                        (uint32_t{morsels[2]} << 14) | (uint32_t{morsels[3]} << 8);
  // tail_bytes is 0 only for empty input, where tail is 0 and the full mask passes.
  const uint32_t spare_mask = tail_bytes == 0 ? ~uint32_t{0} : ~uint32_t{0} >> (tail_bytes * 8);
  if ((tail & spare_mask) != 0) {
    return platform::make_error("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                                std::to_string(body + morsel_count - 1) + ".");
  }
  for (std::size_t k = 0; k < tail_bytes; ++k) o[w++] = static_cast<uint8_t>(tail >> (24 - 8 * k));
  out.resize(w);
  return out;
}

std::string encode_base64(std::string_view bytes) {
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t g = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    out.push_back(kAlphabet[(g >> 18) & 63]);
    out.push_back(kAlphabet[(g >> 12) & 63]);
    out.push_back(kAlphabet[(g >> 6) & 63]);
    out.push_back(kAlphabet[g & 63]);
  }
  // One leftover byte gives two symbols and "==", two give three symbols and "=".
  if (n - i == 1) {
    uint32_t g = uint32_t{in[i]} << 16;
    out.push_back(kAlphabet[(g >> 18) & 63]);
    out.push_back(kAlphabet[(g >> 12) & 63]);
    out += "==";
  } else if (n - i == 2) {
    uint32_t g = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
    out.push_back(kAlphabet[(g >> 18) & 63]);
    out.push_back(kAlphabet[(g >> 12) & 63]);
    out.push_back(kAlphabet[(g >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

}  // namespace movark::common
