// libFuzzer target for the readers of signed texts: strict base64, UTF-8,
// the white-space trim and the minisign key and signature files.
//
// Input: key text, NUL, signature text, NUL, document. Inputs with fewer
// NULs still exercise the decoders on the whole input.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/src/common/base64.h"
#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/signed_text.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool starts_with_any(const std::string& text, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (std::string_view(text).starts_with(p)) return true;
  return false;
}

void check_decoders(std::string_view in) {
  // Strict decoding has exactly one text per byte string: re-encoding what
  // was accepted must give back the input.
  auto decoded = movark::common::decode_base64(in);
  if (decoded.ok()) {
    require(movark::common::encode_base64(*decoded) == in);
  } else {
    require(starts_with_any(decoded.error(), {"Invalid symbol ", "Invalid input length: ",
                                              "Invalid last symbol ", "Invalid padding"}));
  }

  auto utf8 = movark::common::validate_utf8(in);
  if (utf8.ok()) {
    std::string_view rest = in;
    char32_t c = 0;
    while (!rest.empty()) {
      std::size_t width = movark::common::decode_utf8_char(rest, c);
      require(width > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
      rest.remove_prefix(width);
    }
  }

  std::string_view trimmed = movark::common::trim_unicode_space(in);
  require(trimmed.data() >= in.data() && trimmed.data() + trimmed.size() <= in.data() + in.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  check_decoders(in);

  const std::size_t first = in.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : in.find('\0', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view key = in.substr(0, first);
  const std::string_view signature = in.substr(first + 1, second - first - 1);
  const std::string_view document = in.substr(second + 1);

  auto verified = movark::ui_patch::verify_signed_text(document, signature, key);
  if (!verified.ok()) {
    require(starts_with_any(
        verified.error(), {"pubkey base64 çözülemedi: ", "pubkey utf8 değil: ",
                           "pubkey ayrıştırılamadı: ", "imza base64 çözülemedi: ",
                           "imza utf8 değil: ", "imza ayrıştırılamadı: ", "imza doğrulanamadı: "}));
  }
  return 0;
}
