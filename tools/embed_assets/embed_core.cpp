#include "tools/embed_assets/embed_core.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace movark::embed {
namespace fs = std::filesystem;

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return ascii_lower(c); });
  return out;
}

bool iequals_at(std::string_view text, std::size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_lower(text[pos + i]) != word[i]) return false;
  }
  return true;
}

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A tag name ends at a blank, "/" or ">".
bool ends_tag_name(std::string_view text, std::size_t pos) {
  return pos < text.size() && (is_html_space(text[pos]) || text[pos] == '/' || text[pos] == '>');
}

std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Reads the attributes of a start tag from `pos` (just after its name) up to
// and including its ">". Returns the position after the tag and whether a src
// attribute was present; npos when the tag never ends.
std::pair<std::size_t, bool> read_attributes(std::string_view html, std::size_t pos) {
  bool has_src = false;
  while (pos < html.size()) {
    while (pos < html.size() && (is_html_space(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= html.size()) break;
    if (html[pos] == '>') return {pos + 1, has_src};
    std::size_t name_start = pos;
    // The first character of a name may be "=" (an odd but valid name).
    ++pos;
    while (pos < html.size() && !is_html_space(html[pos]) && html[pos] != '/' && html[pos] != '>' &&
           html[pos] != '=') {
      ++pos;
    }
    if (ascii_lower(html.substr(name_start, pos - name_start)) == "src") has_src = true;
    std::size_t after_name = pos;
    while (pos < html.size() && is_html_space(html[pos])) ++pos;
    if (pos >= html.size() || html[pos] != '=') {
      pos = after_name;
      continue;
    }
    ++pos;
    while (pos < html.size() && is_html_space(html[pos])) ++pos;
    if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
      std::size_t close = html.find(html[pos], pos + 1);
      if (close == std::string_view::npos) break;
      pos = close + 1;
    } else {
      while (pos < html.size() && !is_html_space(html[pos]) && html[pos] != '>') ++pos;
    }
  }
  return {std::string_view::npos, has_src};
}

platform::Result<std::vector<uint8_t>> compress(const std::string& bytes, int quality) {
  std::size_t capacity = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64);
  std::vector<uint8_t> out(capacity);
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &out_size,
                             out.data())) {
    return platform::make_error("Brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

struct WalkEntry {
  fs::path full;
  std::string key;
};

// Names in each folder are compared without regard to case (ties by bytes, so
// the order never depends on the file system); a folder is walked at its place.
platform::Result<void> walk(const fs::path& dir, const std::string& prefix,
                            std::vector<WalkEntry>& out) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  if (ec) return platform::make_error("cannot list " + dir.string() + ": " + ec.message());
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    std::string an = a.path().filename().string(), bn = b.path().filename().string();
    std::string al = ascii_lower(an), bl = ascii_lower(bn);
    return al != bl ? al < bl : an < bn;
  });
  for (const auto& entry : entries) {
    std::string key = prefix + "/" + entry.path().filename().string();
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      if (auto r = walk(entry.path(), key, out); !r) return r;
    } else if (entry.is_regular_file(ec)) {
      out.push_back({entry.path(), key});
    }
  }
  return platform::ok_result();
}

platform::Result<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return platform::make_error("cannot read " + file.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return platform::make_error("cannot read " + file.string());
  return bytes;
}

void append_string_literal(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      // Each escape closes the literal so that a following hex digit is not
      // read as part of it.
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
      out += "\" \"";
    }
  }
  out.push_back('"');
}

}  // namespace

std::vector<std::string> inline_script_texts(std::string_view html) {
  std::vector<std::string> texts;
  std::size_t pos = 0;
  while (pos < html.size()) {
    if (html.compare(pos, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    if (html[pos] != '<' || !iequals_at(html, pos + 1, "script") || !ends_tag_name(html, pos + 7)) {
      ++pos;
      continue;
    }
    auto [text_start, has_src] = read_attributes(html, pos + 7);
    if (text_start == std::string_view::npos) break;
    // Script text runs to the first "</script" that ends a tag name; without
    // one the rest of the document is the script's text.
    std::size_t close = text_start;
    while ((close = html.find("</", close)) != std::string_view::npos) {
      if (iequals_at(html, close + 2, "script") && ends_tag_name(html, close + 8)) break;
      close += 2;
    }
    std::size_t text_end = close == std::string_view::npos ? html.size() : close;
    if (!has_src)
      texts.push_back(normalize_newlines(html.substr(text_start, text_end - text_start)));
    if (close == std::string_view::npos) break;
    std::size_t tag_end = html.find('>', close);
    pos = tag_end == std::string_view::npos ? html.size() : tag_end + 1;
  }
  return texts;
}

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), length) + "'";
}

platform::Result<AssetTables> collect_assets(const fs::path& folder, int brotli_quality) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    return platform::make_error("not a folder: " + folder.string());
  }
  std::vector<WalkEntry> entries;
  if (auto r = walk(folder, "", entries); !r) return platform::make_error(r.error());
  bool has_index = std::any_of(entries.begin(), entries.end(),
                               [](const WalkEntry& e) { return e.key == "/index.html"; });
  if (!has_index) return platform::make_error("no /index.html in " + folder.string());

  AssetTables tables;
  for (const auto& entry : entries) {
    auto bytes = read_file(entry.full);
    if (!bytes) return platform::make_error(bytes.error());
    auto compressed = compress(*bytes, brotli_quality);
    if (!compressed) return platform::make_error(compressed.error() + ": " + entry.key);
    if (ends_with(entry.key, ".js")) tables.script_hashes.push_back(sha256_source(*bytes));
    if (ends_with(entry.key, ".html")) {
      std::vector<std::string> sources;
      for (const auto& text : inline_script_texts(*bytes)) sources.push_back(sha256_source(text));
      if (!sources.empty()) tables.page_hashes.emplace_back(entry.key, std::move(sources));
    }
    tables.files.push_back({entry.key, std::move(*compressed), bytes->size()});
  }
  return tables;
}

std::string generate_source(const AssetTables& tables) {
  std::string out;
  out +=
      "// Generated by tools/embed_assets from the web build output. Do not edit.\n"
      "#include \"desktop/config/embedded_asset_store.h\"\n\n"
      "namespace movark::config {\nnamespace {\n\n";
  for (std::size_t i = 0; i < tables.files.size(); ++i) {
    const auto& file = tables.files[i];
    out += "// " + std::to_string(file.size) + " bytes\n";
    out += "constexpr uint8_t kFile" + std::to_string(i) + "[] = {";
    for (std::size_t b = 0; b < file.compressed.size(); ++b) {
      if (b % 32 == 0) out += "\n";
      out += std::to_string(file.compressed[b]);
      out += ',';
    }
    out += "\n};\n";
  }
  out += "\nconstexpr EmbeddedFile kFiles[] = {\n";
  for (std::size_t i = 0; i < tables.files.size(); ++i) {
    out += "    {";
    append_string_literal(out, tables.files[i].path);
    out += ", kFile" + std::to_string(i) + "},\n";
  }
  out += "};\n";

  std::string script_hashes = "{}";
  if (!tables.script_hashes.empty()) {
    out += "\nconstexpr std::string_view kScriptHashes[] = {\n";
    for (const auto& source : tables.script_hashes) {
      out += "    ";
      append_string_literal(out, source);
      out += ",\n";
    }
    out += "};\n";
    script_hashes = "kScriptHashes";
  }

  std::string page_hashes = "{}";
  if (!tables.page_hashes.empty()) {
    for (std::size_t i = 0; i < tables.page_hashes.size(); ++i) {
      out += "\nconstexpr std::string_view kPage" + std::to_string(i) + "[] = {\n";
      for (const auto& source : tables.page_hashes[i].second) {
        out += "    ";
        append_string_literal(out, source);
        out += ",\n";
      }
      out += "};\n";
    }
    out += "\nconstexpr EmbeddedPageHashes kPageHashes[] = {\n";
    for (std::size_t i = 0; i < tables.page_hashes.size(); ++i) {
      out += "    {";
      append_string_literal(out, tables.page_hashes[i].first);
      out += ", kPage" + std::to_string(i) + "},\n";
    }
    out += "};\n";
    page_hashes = "kPageHashes";
  }

  out += "\nconstexpr EmbeddedFiles kTables{kFiles, " + script_hashes + ", " + page_hashes +
         "};\n\n}  // namespace\n\n"
         "const EmbeddedFiles& embedded_files() { return kTables; }\n\n"
         "}  // namespace movark::config\n";
  return out;
}

}  // namespace movark::embed
