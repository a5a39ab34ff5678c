// Start-up: the front's two roads, the window road's fatal ends, and the
// page files.
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "platform/os/stderr_sink.h"
#include "platform/os/webview_runtime.h"
#include "platform/testing/memory_backend.h"
#include "setup/config/page_store.h"
#include "setup/config/setup_context.h"
#include "setup/src/main/carried_package.h"
#include "setup/src/main/front.h"
#include "setup/src/main/setup_main.h"
#include "setup/tests/setup_env.h"

namespace movark::setup::testing {
namespace {

// The front: the window part is entered only when a webview starts and the
// part loads; otherwise the package starts interactively and the front ends.
class FrontTest : public SetupEnv {};

// Set by window_part_ending_with_7, so each case can tell whether the window part ran and which
// bytes it got.
std::span<const uint8_t> package_seen_by_window_part;

// The distinctive 7 lets a case tell that setup_front passed on this part's result.
int window_part_ending_with_7(const uint8_t* package, std::size_t size) {
  package_seen_by_window_part = {package, size};
  return 7;
}

TEST_F(FrontTest, enters_the_window_part_only_when_a_webview_starts_and_the_part_loads) {
  // Each row gives what the probe and loader report, and the expected front result: whether the
  // part is asked for and whether the package runs classically.
  struct Case {
    const char* what;
    bool webview;
    bool part_loads;
    bool open_folder;  // "movark-setup-<uid>" made first, open to everyone
    int code;
    bool part_asked;
    bool classic;
  } cases[] = {
      {"no webview", false, true, false, 0, false, true},
      {"window part cannot load", true, false, false, 0, true, true},
      {"no webview, the usual folder open to everyone", false, true, true, 0, false, true},
      {"window road", true, true, false, 7, true, false},
  };
  // Example: "window part cannot load" has a webview, so the part is asked for, its load fails,
  // and the front falls back to the package and returns 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no log and an empty TMPDIR, so nothing from the previous case's
    // package is counted.
    fs::remove(package_log());
    fs::remove_all(tmp_);
    fs::create_directory(tmp_);
    if (c.open_folder) {
      fs::create_directory(private_tmp());
      // 0777 lets any user write into the usual folder.
      fs::permissions(private_tmp(), fs::perms(0777));
    }
    package_seen_by_window_part = {};
    bool part_asked = false;
    FrontParts parts;
    parts.probe_webview = [&]() -> platform::Result<std::string> {
      if (c.webview) return std::string("2.44.0");
      return platform::make_error("no display");
    };
    parts.load_window_part = [&]() -> platform::Result<WindowPartEntry> {
      part_asked = true;
      if (!c.part_loads)
        return platform::make_error("libwebkit2gtk-4.1.so.0: cannot open shared object file");
      return &window_part_ending_with_7;
    };
    // The address of these bytes is compared later, showing the window part got this very buffer.
    parts.package = carried_package();

    EXPECT_EQ(setup_front(parts), c.code);
    EXPECT_EQ(part_asked, c.part_asked);
    if (c.classic) {
      // No display here: the package's window gives up, and its log tells the mode.
      ASSERT_TRUE(wait_for([&] { return !read_text(package_log()).empty(); }));
      EXPECT_NE(read_text(package_log()).find("mode=interactive"), std::string::npos);
      EXPECT_TRUE(package_seen_by_window_part.empty());
      // The package is written to a fresh folder of the front's own, gone
      // with the front; the open folder is left as it was.
      if (c.open_folder) {
        EXPECT_EQ(fs::status(private_tmp()).permissions(), fs::perms(0777));
        EXPECT_TRUE(fs::is_empty(private_tmp()));
        // The open folder is the only entry left in TMPDIR, so the fresh folder made for the
        // package has been removed.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()), 1);
      }
    } else {
      EXPECT_TRUE(package_files().empty());
      EXPECT_EQ(package_seen_by_window_part.data(), parts.package.data());
      EXPECT_EQ(package_seen_by_window_part.size(), parts.package.size());
    }
  }
}

TEST_F(FrontTest, a_package_that_cannot_be_written_still_ends_with_zero) {
  ::setenv("TMPDIR", (root_ / "missing").c_str(), 1);
  FrontParts parts;
  parts.probe_webview = [] { return platform::Result<std::string>(platform::make_error("none")); };
  parts.load_window_part = [] {
    return platform::Result<WindowPartEntry>(&window_part_ending_with_7);
  };
  parts.package = carried_package();
  EXPECT_EQ(setup_front(parts), 0);
}

class StartupTest : public SetupEnv {
 protected:
  WindowParts parts() {
    WindowParts p;
    // Runs when setup_window_main builds its backend: records that it ran, the webview data folder
    // given (nullopt for none), and lstat of every other entry in tmp_.
    p.make_backend = [this](const std::optional<fs::path>& dir)
        -> platform::Result<std::unique_ptr<platform::Backend>> {
      backend_made = true;
      webview_dir = dir;
      for (const auto& entry : fs::directory_iterator(tmp_)) {
        struct stat st {};
        if (entry.path() != private_tmp() && ::lstat(entry.path().c_str(), &st) == 0)
          other_folders.emplace_back(entry.path(), st);
      }
      auto backend = std::make_unique<platform::testing::MemoryBackend>();
      backend_ = backend.get();
      // Window creation then fails inside the memory backend with this text, which should reach
      // the errors sink.
      if (fail_window) backend->faults.create_window = "no webview";
      // Once the window is up, the user closes it.
      backend->post([b = backend.get()] { b->request_close("main"); });
      return std::unique_ptr<platform::Backend>(std::move(backend));
    };
    p.package = carried_package();
    p.errors = sink;
    return p;
  }
  std::shared_ptr<platform::os::CapturingSink> sink =
      std::make_shared<platform::os::CapturingSink>();
  platform::testing::MemoryBackend* backend_ = nullptr;
  bool fail_window = false;
  bool backend_made = false;
  std::optional<fs::path> webview_dir;
  // What else the temporary directory held when the window road began.
  std::vector<std::pair<fs::path, struct stat>> other_folders;
};

TEST_F(StartupTest, window_road_ends_with_zero_when_the_window_closes) {
  EXPECT_EQ(setup_window_main(parts()), 0);
  ASSERT_TRUE(webview_dir);
  // With a usable private folder, webview data goes into a subfolder of it and no other folder
  // appears in TMPDIR.
  EXPECT_EQ(*webview_dir, private_tmp() / "movark-setup-webview");
  EXPECT_TRUE(other_folders.empty());
  EXPECT_TRUE(sink->lines().empty());
  EXPECT_TRUE(package_files().empty());
}

TEST_F(StartupTest, window_that_cannot_be_built_ends_with_101) {
  fail_window = true;
  // Exactly one line reaches the sink, and it carries the backend's message.
  EXPECT_EQ(setup_window_main(parts()), 101);
  ASSERT_EQ(sink->lines().size(), 1u);
  EXPECT_NE(sink->lines()[0].find("no webview"), std::string::npos);
}

TEST_F(StartupTest, a_usual_folder_open_to_others_is_left_for_a_fresh_one) {
  fs::create_directory(private_tmp());
  // 0755 gives others read and enter rights, enough for the window road to refuse the folder.
  fs::permissions(private_tmp(), fs::perms(0755));
  EXPECT_EQ(setup_window_main(parts()), 0);
  EXPECT_TRUE(sink->lines().empty());
  // The webview keeps nothing on disk: its engine would write into the fresh
  // folder after it is gone.
  ASSERT_TRUE(backend_made);
  EXPECT_FALSE(webview_dir);
  ASSERT_EQ(other_folders.size(), 1u);
  auto& [fresh, st] = other_folders.front();
  // rfind from position 0 matches only at the start, so the fresh name must be the private name, a
  // "-" and a suffix.
  EXPECT_EQ(fresh.filename().string().rfind(private_tmp().filename().string() + "-", 0), 0u);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  // Masking with 07777 drops the file-type bits, so the fresh folder must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Gone when the program ends; the open folder is left as it was.
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(fs::status(private_tmp()).permissions(), fs::perms(0755));
  EXPECT_TRUE(fs::is_empty(private_tmp()));
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

TEST_F(StartupTest, page_files_are_served_under_the_policy) {
  auto context = generated_setup_context(page_tables());
  platform::testing::TestApp app([&](platform::Builder& b) {
    configure_setup(b, context, std::make_shared<InstallSlot>(), {}, temp_folder());
  });
  // Five page files make the UI; each is fetched through the backend and compared byte for byte
  // with its source in SETUP_UI_DIR.
  ASSERT_EQ(context.assets->files().size(), 5u);
  for (const char* name : {"index.html", "app.js", "style.css", "tokens.css", "logo.png"}) {
    SCOPED_TRACE(name);
    auto response = app.backend().fetch(std::string("movark-setup://localhost/") + name);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    std::string expected = read_text(fs::path(SETUP_UI_DIR) / name);
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), expected);
  }
  std::string script = sha256_source(read_text(fs::path(SETUP_UI_DIR) / "app.js"));
  // "'sha256-" is 8 characters, 32 digest bytes encode to 44 base64 characters, and the closing
  // quote makes 53.
  EXPECT_EQ(script.size(), 53u);
  auto page = app.backend().fetch("movark-setup://localhost/index.html");
  std::string policy;
  for (const auto& [name, value] : page->headers)
    if (name == "Content-Security-Policy") policy = value;
  EXPECT_EQ(policy, "default-src 'self'; script-src 'self' " + script +
                        "; style-src 'self'; img-src 'self'");
  EXPECT_EQ(context.assets->policy_hashes("/index.html"), std::vector<std::string>{script});
  // A path with no entry of its own still gets the script hash.
  EXPECT_EQ(context.assets->policy_hashes("/other"), std::vector<std::string>{script});
  EXPECT_EQ(app.backend().fetch("movark-setup://localhost/missing.js")->status, 404);
  // Lookup is case-sensitive, so "/INDEX.html" finds nothing.
  EXPECT_FALSE(context.assets->get("/INDEX.html"));
}

}  // namespace
}  // namespace movark::setup::testing

namespace movark::setup::testing {
namespace {

class WebviewProbeTest : public SetupEnv {};

TEST_F(WebviewProbeTest, needs_a_reachable_display) {
  auto none = platform::os::available_webview_version();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no display");

  ::setenv("DISPLAY", ":4242", 1);
  // Display :4242 is set but nothing listens for it yet, so the probe still fails.
  EXPECT_FALSE(platform::os::available_webview_version());

  // An X server's socket (abstract, as Xorg and Xvfb listen).
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string name = "/tmp/.X11-unix/X4242";
  // sun_path[0] stays zero from addr{}, making this an abstract name; the length given to bind
  // counts that zero byte and the name, with no trailing zero.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr),
                   offsetof(sockaddr_un, sun_path) + 1 + name.size()),
            0);
  ASSERT_EQ(::listen(fd, 1), 0);
  auto version = platform::os::available_webview_version();
  ::close(fd);
  ASSERT_TRUE(version) << version.error();
  // Only the "2." prefix of the version is checked.
  EXPECT_EQ(version->rfind("2.", 0), 0u);
}

}  // namespace
}  // namespace movark::setup::testing
