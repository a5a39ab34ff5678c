/*
 * Implements the updater's check, download and install steps, along with the launchers that start
 * the installer. Each request goes through fetch, which turns the HTTP layer's failure kinds into
 * error texts. check parses the manifest with parse_release_manifest and reduces it to one
 * OfferedRelease. download returns bytes only once the verifier accepts them. install hands those
 * bytes to write_private, starts the file through the configured launcher and asks the app to
 * exit. The comparator, verifier and launcher all come from UpdaterConfig, and a missing one fails
 * only the step that needs it.
 */
#include "platform/plugins/updater.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/net/http.h"

extern char** environ;

namespace platform::plugins {

namespace {

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

struct Fetched {
  long status = 0;
  std::string body;
};

// One GET into memory with a byte limit. `on_chunk` sees every accepted chunk
// of a 2xx answer; `stop` ends the transfer.
Result<Fetched> fetch(const UpdaterConfig& config, const std::string& url, uint64_t limit,
                      bool is_download, const ChunkCallback* on_chunk,
                      const std::function<bool()>& stop) {
  net::HttpRequest request;
  request.url = url;
  for (const auto& [name, value] : config.headers) request.headers.push_back(name + ": " + value);
  request.follow_redirects = true;
  request.connect_timeout = config.connect_timeout;
  if (is_download) {
    // No total limit for a large file; a stalled one is given up.
    request.stall_timeout =
        std::max(std::chrono::seconds(1),
                 std::chrono::duration_cast<std::chrono::seconds>(config.stall_timeout));
  } else {
    request.total_timeout = config.manifest_timeout;
  }
  // The limit is passed to the HTTP layer, which reports TooLarge when a body goes past it.
  request.body_limit = limit;
  request.ca_file = config.ca_file;
  request.connect_to = config.connect_to;
  if (on_chunk) request.on_chunk = *on_chunk;
  request.stop = stop;

  net::HttpResult got = net::http_request(request);
  switch (got.failure) {
    case net::HttpFailure::None:
      return Fetched{got.status, std::move(got.body)};
    case net::HttpFailure::TooLarge:
      return make_error((is_download ? "download" : "release manifest") +
                        std::string(" is larger than the limit of ") + std::to_string(limit) +
                        " bytes");
    case net::HttpFailure::Stopped:
      return make_error("request to " + url + " stopped: the program is quitting");
    case net::HttpFailure::Network:
      return make_error("request to " + url + " failed: " + got.error);
    // A setup failure falls out of the switch, and its text is returned without a prefix.
    case net::HttpFailure::Setup:
      break;
  }
  return make_error(got.error);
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
  // An error here is ignored; a parent that could not be made makes the mkdir below fail with its
  // own errno.
  std::filesystem::create_directories(dir.parent_path(), ec);
  // EEXIST is accepted, so an existing folder is reused; the open and fstat below then decide
  // whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_error(errno_text("mkdir"));
  // O_NOFOLLOW makes a symbolic link in place of the folder fail to open. Every later check and
  // file operation goes through this descriptor, so they all act on the object that was opened.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return make_error(errno_text("open installer folder"));
  struct DirCloser {
    int fd;
    ~DirCloser() { ::close(fd); }
  } dir_closer{dir_fd};
  struct stat st {};
  if (::fstat(dir_fd, &st) != 0) return make_error(errno_text("stat installer folder"));
  if (st.st_uid != ::geteuid()) return make_error("installer folder belongs to another user");
  // Unlike private_temp_dir, an existing folder of this user with a wider mode is narrowed to 0700
  // rather than refused.
  if ((st.st_mode & 0777) != 0700 && ::fchmod(dir_fd, 0700) != 0)
    return make_error(errno_text("chmod installer folder"));

  // Any earlier file or link under the name is removed first, so that O_EXCL below can create a
  // new file.
  if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT)
    return make_error(errno_text("remove old installer"));
  // O_EXCL with O_NOFOLLOW fails if anything appeared under the name since the unlink, so an
  // existing file or link is never written through.
  int fd =
      ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return make_error(errno_text("create installer"));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 is treated as a failure, so the loop cannot spin. The partly written
    // file is removed.
    if (n <= 0) {
      std::string error = errno_text("write installer");
      ::close(fd);
      ::unlinkat(dir_fd, name.c_str(), 0);
      return make_error(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data is synced before the path is returned, so the launcher starts the complete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string error = errno_text("flush installer");
    ::unlinkat(dir_fd, name.c_str(), 0);
    return make_error(error);
  }
  return dir / name;
}

}  // namespace

Result<Release> parse_release_manifest(std::string_view body) {
  // Parsing with exceptions turned off yields a discarded value on bad JSON instead of throwing.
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
    // Any bad platform entry fails the whole manifest. An empty "platforms" object gives an empty
    // map, which check later reports as having no entry for the target.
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
  // Endpoints are tried in order. Only transport failures and statuses other than 200 and 204 move
  // on to the next one, and the error returned at the end is the last one seen.
  for (const auto& endpoint : config_.endpoints) {
    auto fetched = fetch(config_, endpoint, config_.manifest_limit, false, nullptr, {});
    if (!fetched) {
      last_error = fetched.error();
      continue;
    }
    // 204 means no release and ends the check without trying further endpoints.
    if (fetched->status == 204) return std::optional<OfferedRelease>{};
    if (fetched->status != 200) {
      last_error =
          "release manifest " + endpoint + " answered status " + std::to_string(fetched->status);
      continue;
    }
    auto release = parse_release_manifest(fetched->body);
    // A 200 with a bad manifest, or a comparator error, fails the check at once; later endpoints
    // are not tried.
    if (!release) return make_error(release.error());
    if (!config_.comparator) return make_error("updater has no version comparator");
    auto offered = config_.comparator(config_.current_version, *release);
    if (!offered) return make_error(offered.error());
    // The comparator declined the release: the check succeeds with nothing offered.
    if (!*offered) return std::optional<OfferedRelease>{};

    // A single-entry manifest serves every target; a map must contain config_.target.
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
                                      const std::function<void()>& on_finish,
                                      const std::function<bool()>& stop) const {
  auto fetched =
      fetch(config_, release.download_url, config_.download_limit, true, &on_chunk, stop);
  if (!fetched) return make_error(fetched.error());
  // Unlike the check, which needs exactly 200, any 2xx status is accepted here.
  if (fetched->status < 200 || fetched->status >= 300)
    return make_error("download " + release.download_url + " answered status " +
                      std::to_string(fetched->status));
  // on_finish runs before the verifier is checked, so it runs even when no verifier is set.
  if (on_finish) on_finish();
  if (!config_.verifier) return make_error("updater has no signature verifier");
  if (auto verified = config_.verifier(fetched->body, release.signature, config_.pubkey); !verified)
    return make_error(verified.error());
  return std::move(fetched->body);
}

Result<void> Updater::install(App& app, std::string_view bytes) const {
  std::filesystem::path dir = config_.install_dir;
  // An empty install_dir falls back to "<app data>/updater", and a failure to find the app-data
  // folder fails the install.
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
  // exit is requested only after the launcher reports that the installer started.
  app.exit(0);
  return {};
}

Plugin updater(std::shared_ptr<Updater> instance) {
  Plugin plugin;
  plugin.name = "updater";
  // The lambda keeps the shared Updater alive as long as the plug-in lives, and handles no
  // command.
  plugin.handle = [instance](App&, const std::string&, Invoke&) { return false; };
  return plugin;
}

Result<void> SpawnLauncher::start(const std::filesystem::path& program,
                                  const std::vector<std::string>& args) {
  // argv[0] is the program path, followed by the install arguments, with no shell involved.
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return make_error("posix_spawnattr_init failed");
  // POSIX_SPAWN_SETSID puts the child in a new session. Its pid is never waited for.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is used as given and PATH is not searched. The
  // environment is passed on unchanged.
  int rc = ::posix_spawn(&pid, argv_text[0].c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number rather than setting errno, so rc is what gets translated.
  if (rc != 0) return make_error("could not start " + argv_text[0] + ": " + std::strerror(rc));
  return {};
}

Result<void> RecordingLauncher::start(const std::filesystem::path& program,
                                      const std::vector<std::string>& args) {
  // The bytes are read before the lock is taken and before the failure check; a file that cannot
  // be read gives empty bytes.
  std::ifstream in(program, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::lock_guard lock(starts_mutex_);
  // An injected failure is returned and nothing is recorded.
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
