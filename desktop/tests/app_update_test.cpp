// The program-update commands end to end: the updater plug-in against a
// loopback HTTPS server, releases and installers signed by minisign at test
// time, a recorded launcher in place of the process start.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "desktop/src/main/run_app.h"
#include "desktop/src/release_control/document.h"
#include "desktop/tests/support/https_server.h"
#include "desktop/tests/support/minisign_fixture.h"
#include "platform/testing/memory_backend.h"

namespace fs = std::filesystem;
using movark::shell::ControlState;
using movark::shell::ShellServices;
using movark::testing::HttpRequest;
using movark::testing::HttpResponse;
using movark::testing::HttpsServer;
using movark::testing::MinisignKeyPair;
using platform::Json;
using platform::plugins::RecordingLauncher;

namespace {

// These are the only two targets the rig's handler serves; any other target gets 404. The
// installer's name carries 1.0.22, the version offered by default.
const char* kManifestPath = "/downloads/masaustu/latest.json";
const char* kInstallerPath = "/downloads/Movark_1.0.22_x64-setup.exe";

// Reads the whole file as bytes; a missing file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Bytes that look like nothing in particular, large enough for several chunks.
std::string make_installer(std::size_t size) {
  // Fills the buffer from a fixed-seed xorshift generator, so every rig gets the same bytes. A
  // test can flip one byte and compare against the original.
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

// One isolated program per test. It uses a temp app-data root and a fresh minisign key pair, whose
// public key goes to both the updater config and configure_app. The HTTPS server answers from the
// mutable manifest and download fields, and a recording launcher stands where a process would
// start.
struct UpdateRig {
  MinisignKeyPair keys;
  HttpsServer server;
  fs::path root;
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  std::shared_ptr<ControlState> control = std::make_shared<ControlState>();
  std::unique_ptr<movark::config::AppContext> context = movark::config::build_app_context();
  // This limit reaches the updater through adjust_updater. The size-cap test lowers it to 100000.
  uint64_t download_limit;
  std::unique_ptr<platform::testing::TestApp> t;

  // What the server answers; tests change these between calls.
  std::string installer = make_installer(300000);
  HttpResponse manifest;
  HttpResponse download;

  explicit UpdateRig(uint64_t limit = 512ull * 1024 * 1024) : download_limit(limit) {
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "movark-update-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root = pattern;
    const std::string key = keys.public_key_text();
    context->config.plugins["updater"]["pubkey"] = key;
    // The default offer is 1.0.22 with a correctly named, correctly signed installer. Tests
    // replace it through offer().
    offer("1.0.22", sign_installer("Movark_1.0.22_x64-setup.exe"));
    download.body = installer;

    ShellServices services{std::make_shared<platform::os::RecordingOpener>()};
    services.launcher = launcher;
    // Points the updater at the loopback server. The manifest URL keeps the host localhost, while
    // connect_to and ca_file come from the test server.
    services.adjust_updater = [this](platform::plugins::UpdaterConfig& c) {
      c.endpoints = {std::string("https://localhost") + kManifestPath};
      c.connect_to = {server.connect_to()};
      c.ca_file = server.certificates().ca_file.string();
      c.download_limit = download_limit;
      // Long enough that only quitting can end a stalled download here.
      c.stall_timeout = std::chrono::minutes(5);
    };
    t = std::make_unique<platform::testing::TestApp>([&, key](platform::Builder& b) {
      b.app_data_root(root);
      // One async worker, as on a small machine: update commands must not need it.
      b.runtime_threads(1, 4);
      ASSERT_TRUE(movark::shell::configure_app(b, *context, control, key, services));
      // Page requests under the app's scheme all answer 404; these tests drive only commands.
      b.register_uri_scheme("zozavaza", [](const auto&, auto& r) { r.respond({404, {}, {}}); });
    });
    if (!t->start()) throw std::runtime_error("set-up failed");
    // The handler reads manifest and download at request time, so tests can change them between
    // calls.
    server.set_handler([this](const HttpRequest& request) {
      if (request.target == kManifestPath) return manifest;
      if (request.target == kInstallerPath) return download;
      return HttpResponse::json(404, "{}");
    });
  }
  // The error_code overload keeps a failing cleanup from throwing out of the destructor.
  ~UpdateRig() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Signs the current installer bytes in the fixture's prehashed form. The trusted comment's
  // tab-separated file: field carries file_name, the name the version rule reads.
  std::string sign_installer(const std::string& file_name) const {
    return keys.sign(installer, movark::testing::SignatureKind::Prehashed,
                     "timestamp:1700000000\tfile:" + file_name);
  }
  // Builds a manifest with one linux-x86_64 entry pointing at kInstallerPath. The signature is
  // stored as given, so a test can pair any version with any signed file name.
  void offer(const std::string& version, const std::string& signature) {
    Json entry{{"url", std::string("https://localhost") + kInstallerPath},
               {"signature", signature}};
    manifest = HttpResponse::json(
        200, Json{{"version", version}, {"platforms", {{"linux-x86_64", entry}}}}.dump());
  }

  // The program's data folder under root, where the error log and the updater folder are looked
  // for.
  fs::path data() const { return root / "com.movark.desktop"; }
  std::string log() const { return read_file(data() / "ui" / "last-error.log"); }

  platform::testing::InvokeOutcome call(const std::string& command, Json args = Json::object()) {
    return t->invoke("main", command, std::move(args));
  }
  platform::testing::InvokeOutcome download_on(uint64_t channel) {
    // The channel argument takes the form __CHANNEL__:<id>, and what was sent on it is read back
    // with messages(id).
    return call("desktop_update_download", {{"onEvent", "__CHANNEL__:" + std::to_string(channel)}});
  }
  std::vector<Json> messages(uint64_t channel) { return t->channel_messages("main", channel); }
};

// Started, progress per chunk adding up to `total`, Finished; in that order.
void expect_progress(const std::vector<Json>& messages, const Json& announced, std::size_t total) {
  // Needs at least Started, one Progress and Finished. Each Progress holds exactly event and data,
  // and the chunk lengths must add up to total.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(),
            (Json{{"event", "Started"}, {"data", {{"contentLength", announced}}}}));
  EXPECT_EQ(messages.back(), (Json{{"event", "Finished"}}));
  std::size_t sum = 0;
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    ASSERT_EQ(messages[i]["event"], "Progress") << messages[i].dump();
    ASSERT_EQ(messages[i].size(), 2u);
    sum += messages[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(sum, total);
}

// The default rig offers 1.0.22 against a running 1.0.21. A single request, the manifest GET,
// shows that checking does not fetch the installer.
TEST(UpdateCheck, offers_a_signed_newer_release_and_sends_the_fixed_user_agent) {
  UpdateRig rig;
  auto out = rig.call("desktop_update_check");
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_EQ(out.value.dump(), R"({"version":"1.0.22","currentVersion":"1.0.21"})");
  auto requests = rig.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, kManifestPath);
  EXPECT_EQ(requests[0].header("User-Agent"), "Movark/1.0.21");
}

TEST(UpdateCheck, answers_null_without_a_release_and_rejects_an_unreadable_manifest) {
  UpdateRig rig;
  // Status 204 means no release: the answer is null, not an error.
  rig.manifest = HttpResponse{204};
  auto none = rig.call("desktop_update_check");
  ASSERT_TRUE(none.ok) << none.error();
  EXPECT_TRUE(none.value.is_null());

  // Other failures become errors: a bad status names the manifest URL, and a leading v is refused
  // by the strict semver reader with its own message.
  rig.manifest = HttpResponse::json(404, "{}");
  auto missing = rig.call("desktop_update_check");
  ASSERT_FALSE(missing.ok);
  EXPECT_EQ(
      missing.error(),
      "release manifest https://localhost/downloads/masaustu/latest.json answered status 404");

  rig.manifest = HttpResponse::json(200, "not json");
  EXPECT_EQ(rig.call("desktop_update_check").error(), "release manifest is not JSON");

  rig.manifest =
      HttpResponse::json(200, R"({"version":"v1.0.22","url":"https://x","signature":"s"})");
  EXPECT_EQ(rig.call("desktop_update_check").error(),
            "unexpected character 'v' while parsing major version number");
}

TEST(UpdateCheck, signature_refusals_answer_null_and_log_one_line_rule_refusals_log_none) {
  UpdateRig rig;
  // A 1.0.22 installer offered as 1.0.23.
  rig.offer("1.0.23", rig.sign_installer("Movark_1.0.22_x64-setup.exe"));
  auto out = rig.call("desktop_update_check");
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_TRUE(out.value.is_null());
  EXPECT_EQ(rig.log(), "[updater-binding] latest.json 1.0.23 diyor, imzalı kurulum 1.0.22\n");
  EXPECT_FALSE(rig.control->updater_error);  // taken out by the check

  // An .msi name is not an installer form, and a manifest with no platform entry has no signature.
  // Each refusal adds its own line to the log, in call order.
  rig.offer("1.0.22", rig.sign_installer("Movark_1.0.22_x64.msi"));
  EXPECT_TRUE(rig.call("desktop_update_check").value.is_null());
  rig.manifest = HttpResponse::json(200, R"({"version":"1.0.22","platforms":{}})");
  EXPECT_TRUE(rig.call("desktop_update_check").value.is_null());
  EXPECT_EQ(rig.log(),
            "[updater-binding] latest.json 1.0.23 diyor, imzalı kurulum 1.0.22\n"
            "[updater-binding] imzalı dosya bir kurulum değil: Movark_1.0.22_x64.msi\n"
            "[updater-binding] sürümde imza yok\n");

  // Blocked by the document in force: null, and nothing logged.
  auto doc = std::make_shared<movark::release_control::ReleaseControl>();
  // The blocked 1.0.22 offer is otherwise valid. The newline count staying at 3 shows that a block
  // logs nothing.
  doc->blockedVersions = {"1.0.22"};
  rig.control->control = doc;
  rig.offer("1.0.22", rig.sign_installer("Movark_1.0.22_x64-setup.exe"));
  EXPECT_TRUE(rig.call("desktop_update_check").value.is_null());
  const std::string log = rig.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

TEST(UpdateDownload,
     streams_progress_in_order_then_install_starts_the_package_quietly_and_exits_0) {
  UpdateRig rig;
  // The order is enforced: download and install both need a check first, and install also needs a
  // finished download.
  EXPECT_EQ(rig.download_on(7).error(), "önce güncelleme denetimi gerekli");
  EXPECT_EQ(rig.call("desktop_update_install").error(), "önce güncelleme denetimi gerekli");
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  EXPECT_EQ(rig.call("desktop_update_install").error(), "önce indirme gerekli");

  // The length is announced here, so Started reports the full size and the progress adds up to it.
  auto out = rig.download_on(8);
  ASSERT_TRUE(out.ok) << out.error();
  EXPECT_TRUE(out.value.is_null());
  expect_progress(rig.messages(8), rig.installer.size(), rig.installer.size());
  EXPECT_EQ(rig.server.requests().back().header("User-Agent"), "Movark/1.0.21");

  // A later check offering the same release keeps the download.
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  // Install runs asynchronously because a successful install ends the program; pumping stops once
  // an exit code appears.
  rig.t->invoke_async("main", "desktop_update_install");
  ASSERT_TRUE(
      rig.t->backend().pump_until([&] { return rig.t->backend().exit_code().has_value(); }));
  EXPECT_EQ(rig.t->backend().exit_code(), 0);

  // Exactly one start is recorded: the quiet /S argument, the verified bytes, and the file
  // updater/installer in the data folder.
  auto starts = rig.launcher->starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"/S"});
  EXPECT_EQ(starts[0].bytes, rig.installer);
  EXPECT_EQ(starts[0].program, rig.data() / "updater" / "installer");
  // lstat does not follow links, so these checks see the folder and the file themselves: both
  // owner-only 0700, and the file a regular file.
  struct stat st {};
  ASSERT_EQ(::lstat((rig.data() / "updater").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(starts[0].program.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(UpdateDownload, announces_null_without_a_length_and_only_finished_for_an_empty_body) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  // Without Content-Length, Started announces null, but progress still adds up to the body size.
  rig.download.send_content_length = false;
  ASSERT_TRUE(rig.download_on(1).ok);
  expect_progress(rig.messages(1), nullptr, rig.installer.size());

  // An empty 200 body sends only Finished, with no Started or Progress, and then fails the
  // signature check.
  rig.download = HttpResponse{200};
  auto empty = rig.download_on(2);
  ASSERT_FALSE(empty.ok);  // an empty body does not match the signature
  EXPECT_EQ(rig.messages(2), (std::vector<Json>{Json{{"event", "Finished"}}}));
}

TEST(UpdateDownload, a_corrupted_download_is_refused_after_finished_and_the_earlier_one_kept) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  ASSERT_TRUE(rig.download_on(1).ok);

  // Flipping one bit keeps the size, so progress runs in full and the refusal comes only after
  // Finished.
  rig.download.body[1000] ^= 0x40;
  auto out = rig.download_on(2);
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.error(), "the downloaded installer does not match its release signature");
  expect_progress(rig.messages(2), rig.installer.size(), rig.installer.size());

  // The verified download from channel 1 survives the refused one, and it is what install starts.
  rig.t->invoke_async("main", "desktop_update_install");
  ASSERT_TRUE(rig.t->backend().pump_until([&] { return !rig.launcher->starts().empty(); }));
  EXPECT_EQ(rig.launcher->starts()[0].bytes, rig.installer);
}

TEST(UpdateDownload, stops_at_the_size_cap_without_reading_the_rest) {
  UpdateRig rig(100000);  // the installer is 300000 bytes
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  // Both ways of going past the cap give this same refusal text.
  const std::string refusal = "download is larger than the limit of 100000 bytes";

  // An announced length over the cap is refused before any body byte.
  auto announced = rig.download_on(1);
  ASSERT_FALSE(announced.ok);
  EXPECT_EQ(announced.error(), refusal);
  // Nothing at all is sent on the channel, not even Started.
  EXPECT_TRUE(rig.messages(1).empty());

  // Without a length the stream is cut at the first chunk past the cap.
  rig.download.send_content_length = false;
  auto streamed = rig.download_on(2);
  ASSERT_FALSE(streamed.ok);
  EXPECT_EQ(streamed.error(), refusal);
  auto messages = rig.messages(2);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front()["event"], "Started");
  std::size_t received = 0;
  // No Finished arrives, and the progress never counts past the cap.
  for (const auto& m : messages) {
    EXPECT_NE(m["event"], "Finished");
    if (m["event"] == "Progress") received += m["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_LE(received, 100000u);
  // The refused download leaves nothing to install.
  EXPECT_EQ(rig.call("desktop_update_install").error(), "önce indirme gerekli");
}

TEST(UpdateDownload, check_and_download_run_while_every_async_worker_is_busy) {
  UpdateRig rig;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // The single worker is held by a task waiting on gate, so check and download must each answer
  // within 30 seconds without it.
  rig.t->app().runtime().spawn([opened] { opened.wait(); });

  auto check = rig.t->invoke_async("main", "desktop_update_check");
  const bool checked =
      rig.t->backend().pump_until([&] { return check->answered; }, std::chrono::seconds(30));
  std::shared_ptr<platform::testing::InvokeOutcome> download;
  bool downloaded = false;
  if (checked) {
    download =
        rig.t->invoke_async("main", "desktop_update_download", {{"onEvent", "__CHANNEL__:1"}});
    downloaded =
        rig.t->backend().pump_until([&] { return download->answered; }, std::chrono::seconds(30));
  }
  // The gate opens before any assertion, so a failure cannot leave the spawned task waiting
  // forever.
  gate.set_value();
  ASSERT_TRUE(checked);
  EXPECT_TRUE(check->ok) << check->error();
  ASSERT_TRUE(downloaded);
  EXPECT_TRUE(download->ok) << download->error();
}

TEST(UpdateDownload, quitting_stops_a_running_download) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  rig.download.stall_after = 1000;  // then nothing more until the client leaves
  auto outcome =
      rig.t->invoke_async("main", "desktop_update_download", {{"onEvent", "__CHANNEL__:1"}});
  // Waits for the first channel message, so the download is under way and still unanswered before
  // quitting.
  ASSERT_TRUE(rig.t->backend().pump_until([&] { return !rig.messages(1).empty(); }));
  EXPECT_FALSE(outcome->answered);

  rig.t.reset();  // the program ends: the run time stops and is joined
  // Destroying the app answers the pending command, with an error carrying the quitting reason.
  ASSERT_TRUE(outcome->answered);
  EXPECT_FALSE(outcome->ok);
  EXPECT_NE(outcome->error().find("stopped: the program is quitting"), std::string::npos)
      << outcome->error();
}

TEST(UpdateInstall, a_failed_start_keeps_the_installer_for_the_next_try) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  ASSERT_TRUE(rig.download_on(1).ok);
  // The launcher's error comes back unchanged, and the program does not exit.
  rig.launcher->fail_with("exec refused");
  auto failed = rig.call("desktop_update_install");
  ASSERT_FALSE(failed.ok);
  EXPECT_EQ(failed.error(), "exec refused");
  EXPECT_FALSE(rig.t->backend().exit_code());

  // With an empty message, starts succeed here again. The retry starts the same bytes, showing the
  // installer survived the failed start.
  rig.launcher->fail_with("");
  rig.t->invoke_async("main", "desktop_update_install");
  ASSERT_TRUE(
      rig.t->backend().pump_until([&] { return rig.t->backend().exit_code().has_value(); }));
  ASSERT_EQ(rig.launcher->starts().size(), 1u);
  EXPECT_EQ(rig.launcher->starts()[0].bytes, rig.installer);
}

TEST(UpdateInstall, a_check_offering_another_version_drops_the_download) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  ASSERT_TRUE(rig.download_on(1).ok);
  // A valid newer offer replaces the offered release, so the 1.0.22 download no longer counts for
  // install.
  rig.offer("1.0.23", rig.sign_installer("Movark_1.0.23_x64-setup.exe"));
  auto newer = rig.call("desktop_update_check");
  ASSERT_TRUE(newer.ok) << newer.error();
  EXPECT_EQ(newer.value["version"], "1.0.23");
  EXPECT_EQ(rig.call("desktop_update_install").error(), "önce indirme gerekli");
}

TEST(UpdateInstall, never_writes_through_a_planted_link) {
  UpdateRig rig;
  ASSERT_TRUE(rig.call("desktop_update_check").ok);
  ASSERT_TRUE(rig.download_on(1).ok);
  // A file outside the updater folder whose contents must stay "keep".
  const fs::path victim = rig.root / "victim";
  std::ofstream(victim) << "keep";

  // A link in place of the installer file is replaced, not followed.
  fs::create_directories(rig.data() / "updater");
  fs::create_symlink(victim, rig.data() / "updater" / "installer");
  // A link in place of the private folder is refused.
  fs::rename(rig.data() / "updater", rig.root / "elsewhere");
  fs::create_directory_symlink(rig.root / "elsewhere", rig.data() / "updater");
  // With the private folder replaced by a directory link, install is refused and nothing starts.
  auto refused = rig.call("desktop_update_install");
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(rig.launcher->starts().empty());

  // The real folder comes back still holding the planted installer link. Install then succeeds,
  // the victim is unchanged, and the installer is a regular file again.
  fs::remove(rig.data() / "updater");
  fs::rename(rig.root / "elsewhere", rig.data() / "updater");
  rig.t->invoke_async("main", "desktop_update_install");
  ASSERT_TRUE(rig.t->backend().pump_until([&] { return !rig.launcher->starts().empty(); }));
  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(rig.data() / "updater" / "installer"));
  EXPECT_EQ(rig.launcher->starts()[0].bytes, rig.installer);
}

}  // namespace
