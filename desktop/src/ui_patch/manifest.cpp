/*
 * Parses the UI manifest JSON into a UiManifest with strict record readers and checks it against
 * the program's limits. parse_ui_manifest reads the top-level fields and hands the files map to
 * read_files and read_manifest_entry, which lower-case each digest. check_ui_manifest then
 * enforces schema, version, digests, paths, sizes and the objects origin. debug_optional_text
 * renders optional texts for error messages with control characters escaped.
 */
#include "desktop/src/ui_patch/manifest.h"

#include <array>

#include "platform/json/strict.h"
#include "platform/url/url.h"

namespace movark::ui_patch {

namespace json = platform::json;
using platform::make_error;
using platform::Result;

namespace {

// The switch in parse_ui_manifest maps a field by its position in this array, so the two must keep
// the same order; generatedAt is the only field marked false and is read as optional.
constexpr std::array<json::Field, 6> kManifestFields = {{
    {"schema", true},
    {"nativeVersion", true},
    {"frontendHash", true},
    {"generatedAt", false},
    {"objectsBaseUrl", true},
    {"files", true},
}};
const json::RecordSpec kManifestSpec{"struct UiManifest", kManifestFields, false, true, 0};

// Position 0 is sha256 and every other index is size, as read_manifest_entry assumes.
constexpr std::array<json::Field, 2> kEntryFields = {{{"sha256", true}, {"size", true}}};
const json::RecordSpec kEntrySpec{"struct ManifestEntry", kEntryFields, false, true, 0};

// Objects are stored and served under lower-case names only.
std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

Result<std::map<std::string, ManifestEntry>> read_files(const json::Value& value) {
  if (!value.is_object()) return json::invalid_type(value, "a map");
  std::map<std::string, ManifestEntry> files;
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto entry = read_manifest_entry(it.value());
    if (!entry) {
      // A nested record already names its key; the path goes in front of it.
      std::string message = entry.error();
      const std::string at = " at key `";
      if (auto pos = message.find(at); pos != std::string::npos)
        message.insert(pos + at.size(), it.key() + ".");
      else
        message += at + it.key() + "`";
      return make_error(message);
    }
    files.emplace(it.key(), std::move(*entry));
  }
  return files;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const json::RecordSpec& ui_manifest_field() { return kManifestSpec; }

Result<ManifestEntry> read_manifest_entry(const json::Value& value) {
  ManifestEntry entry;
  auto read = json::read_record(value, kEntrySpec,
                                [&](std::size_t i, const json::Value& v) -> Result<void> {
                                  if (i == 0) {
                                    auto digest = json::get_string(v);
                                    if (!digest) return make_error(digest.error());
                                    // Digests are lower-cased as read, so a manifest may give them
                                    // in upper case yet still name the lower-case object files.
                                    entry.sha256 = lower_ascii(std::move(*digest));
                                    return {};
                                  }
                                  return json::assign(entry.size, json::get_u64(v));
                                });
  if (!read) return make_error(read.error());
  return entry;
}

// Parse errors and field errors are returned with their reader's text unchanged.
Result<UiManifest> parse_ui_manifest(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return make_error(value.error());
  UiManifest m;
  auto read = json::read_record(
      *value, kManifestSpec, [&](std::size_t i, const json::Value& v) -> Result<void> {
        switch (i) {
          case 0:
            return json::assign(m.schema, json::get_u32(v));
          case 1:
            return json::assign(m.nativeVersion, json::get_string(v));
          case 2:
            return json::assign(m.frontendHash, json::get_string(v));
          case 3:
            return json::assign(m.generatedAt, json::get_optional(v, json::get_string));
          case 4:
            return json::assign(m.objectsBaseUrl, json::get_string(v));
          default:
            return json::assign(m.files, read_files(v));
        }
      });
  if (!read) return make_error(read.error());
  return m;
}

// Exactly 64 hex digits in either case; the length check comes first, so any other length fails
// without scanning.
bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Accepts only relative paths of non-empty segments separated by '/': "a/b.js" passes, while "/a",
// "a//b", "a/", "a/../b", "c:x" and any backslash fail.
bool is_safe_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes) return false;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string_view::npos)
      return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool objects_base_url_allowed(std::string_view url, std::string_view site_host) {
  const std::string site = "https://" + std::string(site_host) + "/";
  if (!starts_with(url, site) && !starts_with(url, "http://localhost:") &&
      !starts_with(url, "http://127.0.0.1:"))
    return false;
  // "http://localhost:@evil.example/" passes the prefix but fetches from the
  // host after the "@": an address with user info is never an allowed source.
  auto parsed = platform::url::parse(url);
  return !(parsed && parsed->has_credentials());
}

Result<void> check_ui_manifest(const UiManifest& m, std::string_view site_host) {
  // Schema and native version must match exactly, so a manifest built for another program version
  // is refused.
  if (m.schema != kManifestSchema)
    return make_error("manifest şeması desteklenmiyor: " + std::to_string(m.schema) +
                      " (beklenen " + std::to_string(kManifestSchema) + ")");
  if (m.nativeVersion != kProgramVersion)
    return make_error("native sürüm uyuşmuyor: manifest " + m.nativeVersion +
                      " \xC2\xB7 uygulama " + std::string(kProgramVersion));
  if (!is_hex_digest(m.frontendHash)) return make_error("frontendHash geçersiz");
  // The map must hold between one and kMaxManifestFiles files, index.html among them.
  if (m.files.empty() || m.files.size() > kMaxManifestFiles)
    return make_error("manifest dosya sayısı sınır dışı");
  if (!m.files.contains("index.html")) return make_error("manifest index.html içermiyor");
  if (!objects_base_url_allowed(m.objectsBaseUrl, site_host))
    return make_error("objectsBaseUrl izin verilen bir kaynağa işaret etmiyor");
  uint64_t total = 0;
  for (const auto& [path, entry] : m.files) {
    if (!is_safe_path(path)) return make_error("manifest yolu güvensiz: " + path);
    if (!is_hex_digest(entry.sha256)) return make_error("geçersiz sha256: " + path);
    if (entry.size > kMaxFileBytes) return make_error("dosya çok büyük: " + path);
    // The sum saturates at UINT64_MAX instead of wrapping, so an overflowing total still exceeds
    // kMaxPatchBytes.
    total = entry.size > UINT64_MAX - total ? UINT64_MAX : total + entry.size;
  }
  if (total > kMaxPatchBytes) return make_error("yama toplam boyutu sınır dışı");
  return {};
}

// Renders an optional text as None or Some("...") with quotes, backslashes and control characters
// escaped; other bytes, including non-ASCII UTF-8, are copied unchanged.
std::string debug_optional_text(const std::optional<std::string>& text) {
  if (!text) return "None";
  static const char* kHex = "0123456789abcdef";
  std::string out = "Some(\"";
  const std::string& t = *text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    // C1 controls (U+0080 to U+009F) are the UTF-8 pairs C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < t.size()) {
      const auto next = static_cast<unsigned char>(t[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += "\\u{";
        out += kHex[next >> 4];
        out += kHex[next & 15];
        out += '}';
        ++i;
        continue;
      }
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 16) out += kHex[c >> 4];
          out += kHex[c & 15];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\")";
  return out;
}

}  // namespace movark::ui_patch
