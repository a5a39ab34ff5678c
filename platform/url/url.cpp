// The basic URL parser as a state machine over the input's bytes, and the
// serializer. Non-ASCII bytes are percent-encoded one by one, which for UTF-8
// input is the same as encoding each code point's UTF-8 form.

#include "platform/url/url.h"

#include <utility>

#include "platform/url/url_internal.h"

namespace platform::url {

namespace detail {

// Every byte below 0x20 or above 0x7E is encoded whatever the set, so DEL and each byte of a
// multi-byte UTF-8 sequence always come out as %XX. The sets nest as written: special-query and
// path each add to query, and userinfo adds to path.
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::kSpecialQuery:
      return in_encode_set(c, EncodeSet::kQuery) || c == '\'';
    case EncodeSet::kPath:
      return in_encode_set(c, EncodeSet::kQuery) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::kUserinfo:
      return in_encode_set(c, EncodeSet::kPath) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

// Each byte is encoded on its own in upper-case hex, the high nibble first. For example, a space
// (0x20) in the path set gives "%20", and a byte 0xC3 gives 'C' from 0xC3 >> 4 and '3' from 0xC3 &
// 0xF, so "%C3".
void percent_encode_append(std::string& out, std::string_view in, EncodeSet set) {
  static const char* kHex = "0123456789ABCDEF";
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (in_encode_set(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

}  // namespace detail

using detail::EncodeSet;

// "file" is special but has no default port, so it falls through to nullopt along with every
// non-special scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

namespace {

// at() returns bytes as 0..255, so -1 cannot collide with any input byte.
constexpr int kEof = -1;

// Accepts "C|" as well as "C:"; only the ':' form counts as normalized.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && detail::is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && detail::is_alpha(s[0]) && s[1] == ':';
}

// The two bytes must be followed by the end or by one of "/\?#". So "C:/x" and "C:" qualify, while
// "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (detail::to_lower(a[i]) != detail::to_lower(b[i])) return false;
  }
  return true;
}

// Path bytes are compared after percent-encoding, and '%' is not in the path set, so a written
// "%2E" or "%2e" still counts as a dot segment here.
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// The unsigned cast keeps bytes of 0x80 and above, which are negative as char, from being
// stripped.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

void percent_encode_byte(std::string& out, char ch, EncodeSet set) {
  detail::percent_encode_append(out, std::string_view(&ch, 1), set);
}

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

}  // namespace

// Runs one parse. It owns the cleaned input, reads from base_ without owning it, so the base must
// outlive run(). It builds url_ in place through its friend access to Url.
class Parser {
 public:
  Parser(std::string input, const Url* base) : in_(std::move(input)), base_(base) {}

  std::optional<Url> run();

 private:
  // Any index outside the input, including -1 after a restart, reads as kEof.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<size_t>(i) < in_.size() ? static_cast<unsigned char>(in_[i])
                                                         : kEof;
  }
  // The bytes after the current one; empty once p_ is at the last byte or past the end.
  std::string_view remaining() const {
    size_t from = static_cast<size_t>(p_ + 1);
    return from <= in_.size() ? std::string_view(in_).substr(from) : std::string_view();
  }
  // Unlike remaining(), this includes the current byte, which the drive-letter checks need to see.
  std::string_view rest_from_pointer() const {
    size_t from = static_cast<size_t>(p_);
    return from <= in_.size() ? std::string_view(in_).substr(from) : std::string_view();
  }
  // Depends on url_.scheme_ already being set; it is false while the scheme is still empty.
  bool special() const { return is_special_scheme(url_.scheme_); }
  bool is_slash_like(int c) const { return c == '/' || (special() && c == '\\'); }
  // Where the authority's parts and a path segment end.
  bool ends_part(int c) const { return c == kEof || is_slash_like(c) || c == '?' || c == '#'; }

  // '?' starts the query and '#' the fragment; false for any other byte.
  bool begin_query_or_fragment(int c, State& state) {
    // The query becomes present but empty, so a lone "?" still serializes in href while search()
    // gives "".
    if (c == '?') {
      url_.query_ = "";
      state = State::kQuery;
      return true;
    }
    if (c == '#') {
      url_.fragment_ = "";
      state = State::kFragment;
      return true;
    }
    return false;
  }

  // Path and query are left to the caller, since relative references treat them differently.
  void copy_base_credentials_and_host() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  void shorten_path() {
    auto& path = url_.path_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0]))
      return;
    if (!path.empty()) path.pop_back();
  }

  std::string in_;
  const Url* base_;
  Url url_;
  // Signed, because restarting sets it to -1 and stepping back can move it below the current byte.
  std::ptrdiff_t p_ = 0;
};

// The loop reads one byte per turn. A state that wants another state to see the same byte sets the
// new state and decrements p_, so the loop's increment lands on that byte again. The buffer
// carries text between states, for example from kAuthority back to kHost.
std::optional<Url> Parser::run() {
  State state = State::kSchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;

  for (;; ++p_) {
    const int c = at(p_);
    switch (state) {
      case State::kSchemeStart:
        // The scheme must start with an ASCII letter; anything else is handed unread to kNoScheme.
        if (detail::is_alpha(c)) {
          buffer += detail::to_lower(static_cast<char>(c));
          state = State::kScheme;
        } else {
          state = State::kNoScheme;
          --p_;
        }
        break;

      case State::kScheme:
        if (c != kEof &&
            (detail::is_alpha(c) || detail::is_digit(c) || c == '+' || c == '-' || c == '.')) {
          buffer += detail::to_lower(static_cast<char>(c));
        } else if (c == ':') {
          url_.scheme_ = std::move(buffer);
          buffer.clear();
          if (url_.scheme_ == "file") {
            state = State::kFile;
          } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (special()) {
            state = State::kSpecialAuthoritySlashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state = State::kPathOrAuthority;
            ++p_;
          } else {
            // For example "mailto:x": no slash follows the colon of a non-special scheme.
            url_.opaque_path_ = true;
            state = State::kOpaquePath;
          }
        } else {
          // Reached by input such as "a/b" or "foo" with no colon. The scheme buffer is dropped
          // and the whole input is read again as a reference without a scheme.
          buffer.clear();
          state = State::kNoScheme;
          p_ = -1;  // start over from the first byte
        }
        break;

      case State::kNoScheme:
        // A base with an opaque path can only take a fragment-only reference: "#x" against
        // "mailto:a" gives "mailto:a#x", and anything else fails.
        if (!base_ || (base_->opaque_path_ && c != '#')) return std::nullopt;
        if (base_->opaque_path_ && c == '#') {
          url_.scheme_ = base_->scheme_;
          url_.opaque_path_ = true;
          url_.opaque_ = base_->opaque_;
          url_.query_ = base_->query_;
          url_.fragment_ = "";
          state = State::kFragment;
        } else if (base_->scheme_ != "file") {
          state = State::kRelative;
          --p_;
        } else {
          state = State::kFile;
          --p_;
        }
        break;

      case State::kSpecialRelativeOrAuthority:
        // Two slashes after a scheme that matches the base's scheme mean an authority follows;
        // otherwise the input is resolved relative to the base.
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state = State::kRelative;
          --p_;
        }
        break;

      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --p_;
        }
        break;

      case State::kRelative:
        url_.scheme_ = base_->scheme_;
        if (is_slash_like(c)) {
          state = State::kRelativeSlash;
        } else {
          copy_base_credentials_and_host();
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (!begin_query_or_fragment(c, state) && c != kEof) {
            url_.query_.reset();
            shorten_path();
            state = State::kPath;
            --p_;
          }
        }
        break;

      case State::kRelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          copy_base_credentials_and_host();
          state = State::kPath;
          --p_;
        }
        break;

      // Consumes "//" when present. Otherwise it steps back so that kSpecialAuthorityIgnoreSlashes
      // sees this byte, which lets "http:/h" and "http:h" both reach the host.
      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          ++p_;
        } else {
          --p_;
        }
        break;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --p_;
        }
        break;

      case State::kAuthority:
        // A later '@' shows that the earlier one belonged to the userinfo, so it is put back as
        // "%40". For example "a@b@h" gives username "a%40b". Only the first ':' splits username
        // from password; later colons are encoded into the password.
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode_byte(password_token_seen ? url_.password_ : url_.username_, ch,
                                EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (ends_part(c)) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          // Rewinds to just before the buffered text, so kHost reparses it. For "h:1/" with '/' at
          // index k, p_ becomes k-4, and the loop's increment lands on 'h' at k-3.
          p_ -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kHost: {
        // Colons inside brackets belong to an IPv6 address such as "[::1]", not to a port.
        const bool port_follows = c == ':' && !inside_brackets;
        if (port_follows || ends_part(c)) {
          // Only a non-special URL may have an empty host, and then no port.
          if (buffer.empty() && (port_follows || special())) return std::nullopt;
          auto host = parse_host(buffer, special());
          if (!host) return std::nullopt;
          url_.host_ = std::move(*host);
          buffer.clear();
          if (port_follows) {
            state = State::kPort;
          } else {
            // Stepping back lets kPathStart see the terminator that ended the host.
            state = State::kPathStart;
            --p_;
          }
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;
      }

      case State::kPort:
        if (detail::is_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (ends_part(c)) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return std::nullopt;
            }
            auto def = default_port(url_.scheme_);
            if (def && *def == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::kPathStart;
          --p_;
        } else {
          // Any other byte after the colon fails, e.g. "h:8a".
          return std::nullopt;
        }
        break;

      case State::kFile:
        url_.scheme_ = "file";
        url_.host_ = Host{HostType::kEmpty, ""};
        // For a file base, a byte other than '?' or '#' drops the base query. It then drops the
        // last path segment, or the whole base path if the rest of the input starts with a drive
        // letter.
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (!begin_query_or_fragment(c, state) && c != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(rest_from_pointer())) {
              shorten_path();
            } else {
              url_.path_.clear();
            }
            state = State::kPath;
            --p_;
          }
        } else {
          state = State::kPath;
          --p_;
        }
        break;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(rest_from_pointer()) && !base_->path_.empty() &&
                is_normalized_windows_drive_letter(base_->path_[0])) {
              url_.path_.push_back(base_->path_[0]);
            }
          }
          state = State::kPath;
          --p_;
        }
        break;

      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          // Steps back so the terminator is seen again by whichever state comes next.
          --p_;
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/x": the drive letter is the path's first segment, not
            // a host; the buffer carries over into the path state.
            state = State::kPath;
          } else if (buffer.empty()) {
            url_.host_ = Host{HostType::kEmpty, ""};
            state = State::kPathStart;
          } else {
            auto host = parse_host(buffer, true);
            if (!host) return std::nullopt;
            if (host->serialized == "localhost") host = Host{HostType::kEmpty, ""};
            url_.host_ = std::move(*host);
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kPathStart:
        if (special()) {
          state = State::kPath;
          if (c != '/' && c != '\\') --p_;
        } else if (!begin_query_or_fragment(c, state) && c != kEof) {
          state = State::kPath;
          if (c != '/') --p_;
        }
        break;

      case State::kPath:
        if (ends_part(c)) {
          const bool slash = is_slash_like(c);
          // ".." removes the last segment, and "." is skipped. When either ends the path rather
          // than a slash, an empty segment is added so the result ends in '/': "/a/b/.." gives
          // ["a",""], i.e. "/a/". An empty buffer before a slash keeps an empty segment, so "a//b"
          // is preserved.
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) url_.path_.emplace_back();
          } else if (is_single_dot(buffer) && !slash) {
            url_.path_.emplace_back();
          } else if (!is_single_dot(buffer)) {
            // Only the first segment of a file path is normalized, so "C|" becomes "C:".
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url_.path_.push_back(buffer);
          }
          buffer.clear();
          // For a slash or the end this does nothing and the state stays kPath.
          begin_query_or_fragment(c, state);
        } else {
          percent_encode_byte(buffer, static_cast<char>(c), EncodeSet::kPath);
        }
        break;

      case State::kOpaquePath:
        if (!begin_query_or_fragment(c, state) && c != kEof) {
          // Only controls and non-ASCII bytes are encoded, so spaces in an opaque path stay as
          // written.
          percent_encode_byte(url_.opaque_, static_cast<char>(c), EncodeSet::kC0Control);
        }
        break;

      case State::kQuery:
        // The query is taken raw and encoded in one pass once '#' or the end is reached. query_ is
        // always present here, because kQuery is entered only through begin_query_or_fragment.
        if (c == '#' || c == kEof) {
          detail::percent_encode_append(*url_.query_, buffer,
                                        special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
          buffer.clear();
          begin_query_or_fragment(c, state);  // c is '#' or the end here
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kFragment:
        if (c != kEof)
          percent_encode_byte(*url_.fragment_, static_cast<char>(c), EncodeSet::kFragment);
        break;
    }
    // The end is processed at p_ == size. A state that steps back at that point gets kEof again in
    // its new state, which is how the host and port states hand the end on to the path states.
    if (p_ >= static_cast<std::ptrdiff_t>(in_.size())) break;
  }
  return std::move(url_);
}

std::optional<Url> parse(std::string_view input, const Url* base) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines go anywhere.
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char ch : input) {
    if (ch != '\t' && ch != '\n' && ch != '\r') cleaned += ch;
  }
  return Parser(std::move(cleaned), base).run();
}

// The base is parsed without a base of its own. The resolved URL copies what it takes from
// base_url, so the local going out of scope leaves it intact.
std::optional<Url> parse(std::string_view input, std::string_view base) {
  auto base_url = parse(base);
  if (!base_url) return std::nullopt;
  return parse(input, &*base_url);
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

// nullopt only for file and non-special schemes without an explicit port.
std::optional<std::uint16_t> Url::effective_port() const {
  return port_ ? port_ : default_port(scheme_);
}

std::string Url::host() const {
  if (!port_) return host_.serialized;
  return host_.serialized + ":" + std::to_string(*port_);
}

// Each segment gets a leading '/', so an empty segment list gives "" and ["a",""] gives "/a/".
std::string Url::pathname() const {
  if (opaque_path_) return opaque_;
  std::string out;
  for (const auto& segment : path_) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::search() const {
  return query_ && !query_->empty() ? "?" + *query_ : std::string();
}

std::string Url::hash() const {
  return fragment_ && !fragment_->empty() ? "#" + *fragment_ : std::string();
}

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (has_host()) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += '@';
    }
    out += host();
  } else if (!opaque_path_ && path_.size() > 1 && path_[0].empty()) {
    out += "/.";  // keeps "sc:/.//p" from reading back as a host
  }
  out += pathname();
  // Unlike search() and hash(), an empty query or fragment still prints its '?' or '#'.
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::origin() const {
  // A blob URL takes the origin of the URL in its path when that URL is http or https; ws, wss and
  // ftp are not accepted there.
  if (scheme_ == "blob") {
    auto inner = parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (is_special() && scheme_ != "file") return scheme_ + "://" + host();
  return "null";
}

}  // namespace platform::url
