/*
 * Answers scheme requests from the active UI patch first and from the embedded asset store second,
 * and gives a 404 only when both miss. serve_ui_request drops the query and picks the page policy.
 * It then calls serve_from_patch, which holds the patch state's shared lock while it looks up
 * manifest keys and reads and rehashes the named object under `ui/objects`. Embedded lookups go
 * through resolve_embedded_asset, which percent-decodes the name and falls back to the main page.
 * Every 200 response comes from build_ui_response, which puts the policy on HTML only and returns
 * a default-constructed response when a header value holds control bytes.
 */
#include "desktop/src/ui_patch/serve.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "build_options.h"
#include "desktop/config/embedded_asset_store.h"
#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace movark::ui_patch {

namespace {

// Lower-cases only A to Z; every other byte passes through unchanged, so any non-ASCII extension
// is matched byte for byte.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Takes what follows the last dot, lower-cased: "main.JS" gives "js", "archive.tar.gz" gives "gz",
// and a name without a dot comes back whole, lower-cased.
std::string extension_of(std::string_view name) {
  auto dot = name.rfind('.');
  return lower_ascii(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// Compares from `offset`; a buffer shorter than offset plus signature length never matches, so
// short files can be probed without reading past their end.
bool starts_with(const std::vector<uint8_t>& bytes, std::string_view sig, size_t offset = 0) {
  if (bytes.size() < offset + sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), bytes.begin() + static_cast<long>(offset),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Non-text formats recognised by their leading bytes.
std::optional<std::string> detect_type(const std::vector<uint8_t>& b) {
  using namespace std::string_view_literals;
  // The tests run top to bottom and the first match wins; when nothing matches the answer is none,
  // and embedded_content_type then falls back to the extension.
  if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(b, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return "image/gif";
  if (starts_with(b, "RIFF"sv) && starts_with(b, "WEBP"sv, 8)) return "image/webp";
  // This test also needs more than 14 bytes, so a short text that merely starts with these two
  // letters is not taken for an image.
  if (starts_with(b, "BM"sv) && b.size() > 14) return "image/bmp";
  if (starts_with(b, "\x00\x00\x01\x00"sv)) return "image/x-icon";
  if (starts_with(b, "wOFF"sv) || starts_with(b, "wOF2"sv)) return "application/font-woff";
  if (starts_with(b, "\x00\x01\x00\x00"sv) || starts_with(b, "OTTO"sv)) return "application/font-sfnt";
  if (starts_with(b, "%PDF-"sv)) return "application/pdf";
  if (starts_with(b, "PK\x03\x04"sv)) return "application/zip";
  if (starts_with(b, "\x1f\x8b"sv)) return "application/gzip";
  if (starts_with(b, "ID3"sv)) return "audio/mpeg";
  if (starts_with(b, "OggS"sv)) return "audio/ogg";
  if (starts_with(b, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with(b, "ftyp"sv, 4)) return "video/mp4";
  return std::nullopt;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view in) {
  std::string raw;
  raw.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // A '%' needs two more characters after it, so "100%" and a trailing "%4" are copied as they
    // are, and "%zz" is copied too because its digits fail hex_value (-1); "%2F" becomes '/'.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        raw.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    raw.push_back(in[i]);
  }
  // Second pass: decode_utf8_char returns 0 for an invalid sequence, and each such byte is
  // replaced on its own, so two stray bytes give two U+FFFD and the text after them is kept.
  std::string out;
  out.reserve(raw.size());
  std::string_view rest = raw;
  while (!rest.empty()) {
    char32_t cp = 0;
    size_t n = common::decode_utf8_char(rest, cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      rest.remove_prefix(1);
    } else {
      out.append(rest.substr(0, n));
      rest.remove_prefix(n);
    }
  }
  return out;
}

// Lower-case hex, two digits per byte, high nibble first, so the result compares exactly with the
// lower-cased manifest digests.
std::string sha256_hex(const std::vector<uint8_t>& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// Sized once from fstat and read with plain read(2): a byte-wise stream
// copy costs several times the SHA-256 that follows it.
std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::vector<uint8_t> bytes;
  // fstat only presizes the buffer; when it fails or reports 0, the loop still reads everything by
  // growing the buffer in 64 KiB steps.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(static_cast<size_t>(st.st_size));
  size_t used = 0;
  for (;;) {
    // The buffer grows whenever it is full, so even an exactly presized file gets one more read,
    // which returns 0 and ends the loop.
    if (used == bytes.size()) bytes.resize(bytes.size() + 65536);
    ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    // An interrupted read is retried; any other error closes the descriptor and gives none, which
    // serve_from_patch treats like a missing object.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

// Rejects control bytes other than tab, and the DEL byte; bytes of 0x80 and above pass, so UTF-8
// in a policy is kept.
bool valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
  });
}

std::optional<platform::SchemeResponse> serve_from_patch(const ServeInputs& in,
                                                         const std::string& path,
                                                         const std::optional<std::string>& policy) {
  // Without patch state or an active manifest the answer is none, and the caller falls back to the
  // embedded files.
  if (!in.patch) return std::nullopt;
  // Shared lock: many requests may read the active manifest at once, and boot swaps it only under
  // the exclusive lock.
  std::shared_lock lock(in.patch->active_lock);
  const UiManifest* manifest = in.patch->active.get();
  if (!manifest) return std::nullopt;
  // Strips every leading slash: "//app/x" gives "app/x", and "/" or "///" gives an empty name,
  // because min turns npos into the length. The path is not percent-decoded here.
  std::string name = path.substr(std::min(path.find_first_not_of('/'), path.size()));
  // An empty name asks only for "index.html"; "settings" tries "settings", "settings.html" and
  // "settings/index.html", in that order.
  std::vector<std::string> candidates =
      name.empty() ? std::vector<std::string>{"index.html"}
                   : std::vector<std::string>{name, name + ".html", name + "/index.html"};
  if (!in.ui_folder) return std::nullopt;
  for (const auto& candidate : candidates) {
    auto entry = manifest->files.find(candidate);
    if (entry == manifest->files.end()) continue;
    // The object is read by its digest name and hashed again; a missing or altered object moves on
    // to the next candidate, and when none remains the embedded files answer.
    auto bytes = read_whole_file(*in.ui_folder / "objects" / entry->second.sha256);
    if (!bytes || sha256_hex(*bytes) != entry->second.sha256) continue;
    // Unlocked before the response is built: the bytes and the candidate are local, so the
    // manifest is no longer needed.
    lock.unlock();
    return build_ui_response(policy, std::move(*bytes), content_type_for_path(candidate));
  }
  return std::nullopt;
}

}  // namespace

// Matched on the lower-cased extension of the manifest key; an unknown or missing extension gives
// application/octet-stream.
std::string content_type_for_path(std::string_view key) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"js", "text/javascript; charset=utf-8"},  {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},        {"html", "text/html; charset=utf-8"},
      {"json", "application/json; charset=utf-8"}, {"map", "application/json; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},      {"svg", "image/svg+xml"},
      {"png", "image/png"},                      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},                    {"gif", "image/gif"},
      {"webp", "image/webp"},                    {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},                       {"woff", "font/woff"},
      {"woff2", "font/woff2"},
  };
  std::string ext = extension_of(key);
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

std::string embedded_content_type(std::string_view name, const std::vector<uint8_t>& bytes) {
  // SVG is text, so for names ending in ".svg" the byte-signature test is skipped and the
  // extension table decides.
  bool svg = name.size() >= 4 && name.substr(name.size() - 4) == ".svg";
  if (!svg) {
    if (auto detected = detect_type(bytes); detected && *detected != "text/plain") return *detected;
  }
  static const std::pair<const char*, const char*> kTypes[] = {
      {"css", "text/css"},         {"less", "text/css"},          {"sass", "text/css"},
      {"styl", "text/css"},        {"csv", "text/csv"},           {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"}, {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"json", "application/json"}, {"jsonld", "application/ld+json"}, {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"}, {"rtf", "application/rtf"}, {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  };
  // Here the extension is compared as written, without lower-casing, so "x.CSS" misses the table;
  // any name not in the table is served as text/html.
  auto dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "text/html";
}

platform::SchemeResponse build_ui_response(const std::optional<std::string>& page_policy,
                                           std::vector<uint8_t> body, const std::string& content_type) {
  platform::SchemeResponse response;
  response.status = 200;
  response.headers.emplace_back("Content-Type", content_type);
  response.headers.emplace_back("Cache-Control", "no-store");
  // A prefix test, so both "text/html" and "text/html; charset=utf-8" get the policy.
  if (page_policy && content_type.rfind("text/html", 0) == 0)
    response.headers.emplace_back("Content-Security-Policy", *page_policy);
  // Checked only after every header is set, so an invalid policy or content type replaces the
  // whole response with a default-constructed one and the body is dropped.
  for (const auto& [_, value] : response.headers)
    if (!valid_header_value(value)) return platform::SchemeResponse{};
  response.body = std::move(body);
  return response;
}

std::optional<EmbeddedAsset> resolve_embedded_asset(const config::EmbeddedAssetStore& store,
                                                    std::string_view requested) {
  std::string_view trimmed = requested;
  // One trailing slash is removed before decoding, so "docs/" looks up "docs".
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string name = percent_decode_lossy(trimmed);
  // After decoding, an empty name means the main page, and one leading slash is dropped because
  // every store key below adds its own.
  if (name.empty()) {
    name = "index.html";
  } else if (name.front() == '/') {
    name.erase(0, 1);
  }
  // The last key is the main page, so any name resolves whenever the store holds "/index.html".
  // The type is still judged from the requested name, so a missed "about" served as the main page
  // has no extension and falls to text/html.
  const std::string keys[] = {"/" + name, "/" + name + ".html", "/" + name + "/index.html",
                              "/index.html"};
  for (const auto& key : keys) {
    auto bytes = store.get(key);
    if (!bytes) continue;
    EmbeddedAsset asset;
    asset.content_type = embedded_content_type(name, *bytes);
    // The policy follows the key that resolved, not the name asked for, so a fallback to the main
    // page carries the main page's policy.
    if (key.size() >= 5 && key.compare(key.size() - 5, 5, ".html") == 0)
      asset.page_policy = store.page_policy(key);
    asset.bytes = std::move(*bytes);
    return asset;
  }
  return std::nullopt;
}

std::optional<std::string> main_page_policy(const config::EmbeddedAssetStore& store) {
  auto main_page = resolve_embedded_asset(store, "index.html");
  return main_page ? main_page->page_policy : std::nullopt;
}

void serve_ui_request(const ServeInputs& in, const platform::SchemeRequest& request,
                      platform::SchemeResponder& responder) {
  // Everything from the first '?' on is dropped before any lookup.
  std::string path = request.path.substr(0, request.path.find('?'));
  // push_back, not `= "/"`: GCC 12 misreads that assignment as an oversized copy.
  if (path.empty()) path.push_back('/');

  if constexpr (build_options::kTestBuild) {
    // Test builds only: an own document without the page policy, so that a
    // whole-program test can put a frame of another origin inside it.
    if (path == "/__test/frames.html") {
      static constexpr std::string_view kPage =
          "<!doctype html><meta charset=\"utf-8\"><title>frames</title><body></body>";
      responder.respond(build_ui_response(std::nullopt,
                                          std::vector<uint8_t>(kPage.begin(), kPage.end()),
                                          "text/html; charset=utf-8"));
      return;
    }
  }

  // Every HTML response carries the embedded main page's policy.
  std::optional<std::string> policy;
  // The precomputed policy wins; failing that, a store means it is recomputed for this request;
  // with neither, HTML goes out without a policy.
  if (in.main_policy) {
    policy = *in.main_policy;
  } else if (in.store) {
    policy = main_page_policy(*in.store);
  }

  // The patch is tried first, so a patch file shadows an embedded file with the same key.
  if (auto patched = serve_from_patch(in, path, policy)) {
    responder.respond(std::move(*patched));
    return;
  }

  if (in.store) {
    // Same slash stripping as the patch lookup. Each candidate goes to resolve_embedded_asset,
    // which tries its own variants and the main page, so the first candidate already answers
    // whenever the store has "/index.html".
    std::string name = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    if (name.empty()) name = "index.html";
    for (const auto& candidate : {name, name + ".html", name + "/index.html"}) {
      if (auto asset = resolve_embedded_asset(*in.store, candidate)) {
        responder.respond(build_ui_response(policy, std::move(asset->bytes), asset->content_type));
        return;
      }
    }
  }

  // Reached only without a store or when no key resolves; this response skips build_ui_response,
  // so it carries no Cache-Control and no policy.
  platform::SchemeResponse not_found;
  not_found.status = 404;
  not_found.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  const std::string body = "Not found";
  not_found.body.assign(body.begin(), body.end());
  responder.respond(std::move(not_found));
}

}  // namespace movark::ui_patch
