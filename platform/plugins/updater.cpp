#include "platform/plugins/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace platform::plugins {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// One GET into memory with a byte limit. `on_chunk` sees every accepted chunk.
struct Transfer {
  CURL* curl = nullptr;
  uint64_t limit = 0;
  std::string body;
  std::optional<uint64_t> announced;
  bool too_large = false;
  const ChunkCallback* on_chunk = nullptr;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The blank line ends a header block; only a final (2xx) block's length counts.
  if (n == 2 && data[0] == '\r' && data[1] == '\n') {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200 && code < 300) {
      curl_off_t length = -1;
      curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      t->announced.reset();
      if (length >= 0) t->announced = static_cast<uint64_t>(length);
      if (t->announced && *t->announced > t->limit) {
        t->too_large = true;
        return 0;  // refused before a body byte is read
      }
      t->body.reserve(static_cast<std::size_t>(t->announced.value_or(0)));
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  long code = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
  if (t->body.size() + n > t->limit) {
    t->too_large = true;
    return 0;  // stop at the first byte past the limit
  }
  t->body.append(data, n);
  if (t->on_chunk && code >= 200 && code < 300 && n > 0) (*t->on_chunk)(n, t->announced);
  return n;
}

struct Fetched {
  long status = 0;
  std::string body;
};

Result<Fetched> fetch(const UpdaterConfig& config, const std::string& url, uint64_t limit,
                      bool is_download, const ChunkCallback* on_chunk) {
  global_init();
  Transfer t;
  t.limit = limit;
  t.on_chunk = on_chunk;
  t.curl = curl_easy_init();
  if (!t.curl) return make_error("could not create an HTTP client");

  curl_slist* headers = nullptr;
  bool built = true;
  for (const auto& [name, value] : config.headers) {
    curl_slist* next = curl_slist_append(headers, (name + ": " + value).c_str());
    if (!next)
      built = false;
    else
      headers = next;
  }
  curl_slist* connect_to = nullptr;
  for (const auto& entry : config.connect_to) {
    curl_slist* next = curl_slist_append(connect_to, entry.c_str());
    if (!next)
      built = false;
    else
      connect_to = next;
  }
  auto set = [&](CURLcode rc) { built = built && rc == CURLE_OK; };
  set(curl_easy_setopt(t.curl, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(t.curl, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(t.curl, CURLOPT_MAXREDIRS, 5L));
  set(curl_easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(config.connect_timeout.count())));
  if (is_download) {
    // No total limit for a large file; a stalled one is given up.
    set(curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(
        t.curl, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<int64_t>(1, config.stall_timeout.count() / 1000))));
  } else {
    set(curl_easy_setopt(t.curl, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(config.manifest_timeout.count())));
  }
  if (headers) set(curl_easy_setopt(t.curl, CURLOPT_HTTPHEADER, headers));
  set(curl_easy_setopt(t.curl, CURLOPT_HEADERFUNCTION, on_header));
  set(curl_easy_setopt(t.curl, CURLOPT_HEADERDATA, &t));
  set(curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, on_body));
  set(curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t));
  if (!config.ca_file.empty())
    set(curl_easy_setopt(t.curl, CURLOPT_CAINFO, config.ca_file.c_str()));
  if (connect_to) set(curl_easy_setopt(t.curl, CURLOPT_CONNECT_TO, connect_to));

  Result<Fetched> out = make_error("could not set up the HTTP request");
  if (built) {
    const CURLcode rc = curl_easy_perform(t.curl);
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (t.too_large) {
      out = make_error((is_download ? "download" : "release manifest") +
                       std::string(" is larger than the limit of ") + std::to_string(limit) +
                       " bytes");
    } else if (rc != CURLE_OK) {
      out = make_error("request to " + url + " failed: " + curl_easy_strerror(rc));
    } else {
      out = Fetched{status, std::move(t.body)};
    }
  }
  curl_easy_cleanup(t.curl);
  curl_slist_free_all(headers);
  curl_slist_free_all(connect_to);
  return out;
}

Result<ReleaseEntry> read_entry(const Json& value, const std::string& where) {
  if (!value.is_object()) return make_error(where + " is not an object");
  auto url = value.find("url");
  auto signature = value.find("signature");
  if (url == value.end() || !url->is_string()) return make_error(where + " has no url text");
  if (signature == value.end() || !signature->is_string())
    return make_error(where + " has no signature text");
  return ReleaseEntry{url->get<std::string>(), signature->get<std::string>()};
}

// Writes `bytes` as `name` in the private folder `dir`: the folder is made
// 0700 and must be a real directory of this user; the file is created fresh
// (never through a link) and is executable by the user only.
Result<std::filesystem::path> write_private(const std::filesystem::path& dir,
                                            const std::string& name, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_error(errno_text("mkdir"));
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return make_error(errno_text("open installer folder"));
  struct DirCloser {
    int fd;
    ~DirCloser() { ::close(fd); }
  } dir_closer{dir_fd};
  struct stat st {};
  if (::fstat(dir_fd, &st) != 0) return make_error(errno_text("stat installer folder"));
  if (st.st_uid != ::geteuid()) return make_error("installer folder belongs to another user");
  if ((st.st_mode & 0777) != 0700 && ::fchmod(dir_fd, 0700) != 0)
    return make_error(errno_text("chmod installer folder"));

  if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT)
    return make_error(errno_text("remove old installer"));
  int fd =
      ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return make_error(errno_text("create installer"));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string error = errno_text("write installer");
      ::close(fd);
      ::unlinkat(dir_fd, name.c_str(), 0);
      return make_error(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string error = errno_text("flush installer");
    ::unlinkat(dir_fd, name.c_str(), 0);
    return make_error(error);
  }
  return dir / name;
}

}  // namespace

Result<Release> parse_release_manifest(std::string_view body) {
  Json doc = Json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded()) return make_error("release manifest is not JSON");
  if (!doc.is_object()) return make_error("release manifest is not an object");
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_string())
    return make_error("release manifest has no version text");
  Release release;
  release.version = version->get<std::string>();
  auto platforms = doc.find("platforms");
  if (platforms != doc.end()) {
    if (!platforms->is_object()) return make_error("release manifest platforms is not an object");
    std::map<std::string, ReleaseEntry> entries;
    for (auto it = platforms->begin(); it != platforms->end(); ++it) {
      auto entry = read_entry(it.value(), "platform " + it.key());
      if (!entry) return make_error("release manifest " + entry.error());
      entries.emplace(it.key(), std::move(*entry));
    }
    release.entries = std::move(entries);
  } else {
    auto entry = read_entry(doc, "release");
    if (!entry) return make_error("release manifest " + entry.error());
    release.entries = std::move(*entry);
  }
  return release;
}

Updater::Updater(UpdaterConfig config) : config_(std::move(config)) {}

Result<std::optional<OfferedRelease>> Updater::check() const {
  if (config_.endpoints.empty()) return make_error("updater has no endpoints");
  std::string last_error;
  for (const auto& endpoint : config_.endpoints) {
    auto fetched = fetch(config_, endpoint, config_.manifest_limit, false, nullptr);
    if (!fetched) {
      last_error = fetched.error();
      continue;
    }
    if (fetched->status == 204) return std::optional<OfferedRelease>{};
    if (fetched->status != 200) {
      last_error =
          "release manifest " + endpoint + " answered status " + std::to_string(fetched->status);
      continue;
    }
    auto release = parse_release_manifest(fetched->body);
    if (!release) return make_error(release.error());
    if (!config_.comparator) return make_error("updater has no version comparator");
    auto offered = config_.comparator(config_.current_version, *release);
    if (!offered) return make_error(offered.error());
    if (!*offered) return std::optional<OfferedRelease>{};

    const ReleaseEntry* entry = std::get_if<ReleaseEntry>(&release->entries);
    if (!entry) {
      const auto& map = std::get<std::map<std::string, ReleaseEntry>>(release->entries);
      auto found = map.find(config_.target);
      if (found == map.end())
        return make_error("release " + release->version + " has no entry for platform " +
                          config_.target);
      entry = &found->second;
    }
    return std::optional<OfferedRelease>(
        OfferedRelease{release->version, config_.current_version, entry->url, entry->signature});
  }
  return make_error(last_error);
}

Result<std::string> Updater::download(const OfferedRelease& release, const ChunkCallback& on_chunk,
                                      const std::function<void()>& on_finish) const {
  auto fetched = fetch(config_, release.download_url, config_.download_limit, true, &on_chunk);
  if (!fetched) return make_error(fetched.error());
  if (fetched->status < 200 || fetched->status >= 300)
    return make_error("download " + release.download_url + " answered status " +
                      std::to_string(fetched->status));
  if (on_finish) on_finish();
  if (!config_.verifier) return make_error("updater has no signature verifier");
  if (auto verified = config_.verifier(fetched->body, release.signature, config_.pubkey); !verified)
    return make_error(verified.error());
  return std::move(fetched->body);
}

Result<void> Updater::install(App& app, std::string_view bytes) const {
  std::filesystem::path dir = config_.install_dir;
  if (dir.empty()) {
    auto data = app.app_data_dir();
    if (!data) return make_error(data.error());
    dir = *data / "updater";
  }
  auto path = write_private(dir, config_.installer_name, bytes);
  if (!path) return make_error(path.error());
  if (!config_.launcher) return make_error("updater has no process launcher");
  if (auto started = config_.launcher->start(*path, config_.install_args); !started)
    return make_error(started.error());
  app.exit(0);
  return {};
}

Plugin updater(std::shared_ptr<Updater> instance) {
  Plugin plugin;
  plugin.name = "updater";
  plugin.handle = [instance](App&, const std::string&, Invoke&) { return false; };
  return plugin;
}

Result<void> SpawnLauncher::start(const std::filesystem::path& program,
                                  const std::vector<std::string>& args) {
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return make_error("posix_spawnattr_init failed");
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, argv_text[0].c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return make_error("could not start " + argv_text[0] + ": " + std::strerror(rc));
  return {};
}

Result<void> RecordingLauncher::start(const std::filesystem::path& program,
                                      const std::vector<std::string>& args) {
  std::ifstream in(program, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::lock_guard lock(starts_mutex_);
  if (!failure_.empty()) return make_error(failure_);
  starts_.push_back({program, args, bytes.str()});
  return {};
}

std::vector<RecordingLauncher::Start> RecordingLauncher::starts() const {
  std::lock_guard lock(starts_mutex_);
  return starts_;
}

void RecordingLauncher::fail_with(std::string error) {
  std::lock_guard lock(starts_mutex_);
  failure_ = std::move(error);
}

}  // namespace platform::plugins

namespace platform::plugins {

bool valid_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

}  // namespace platform::plugins
