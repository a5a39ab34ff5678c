/*
 * Tests two parts of the updater plugin. SpawnLauncher must pass each argument to the program as a
 * single argv entry, with no shell interpretation. parse_release_manifest must accept either one
 * release entry or a map of platform entries, and must reject bad input with a message naming the
 * missing or ill-typed field. valid_header_value must refuse text holding a CR LF pair.
 */
#include "platform/plugins/updater.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace platform::plugins;

TEST(SpawnLauncher, passes_each_argument_as_one_argv_element_without_a_shell) {
  std::string pattern = (fs::temp_directory_path() / "updater-spawn-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place in pattern's buffer, so pattern then names the created
  // folder.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path program = dir / "installer";
  const fs::path out = dir / "args";
  {
    std::ofstream script(program);
    // The script writes to a .part file and then renames it, so the poll below never reads args
    // half written.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out.string() << ".part'\nmv '"
           << out.string() << ".part' '" << out.string() << "'\n";
  }
  // owner_all sets mode 0700, which makes the script executable by its owner.
  fs::permissions(program, fs::perms::owner_all);
  SpawnLauncher launcher;
  // The second and third arguments hold shell metacharacters; run through a shell, they would
  // create pwned or run id.
  ASSERT_TRUE(launcher.start(program, {"/S", "a b; touch pwned", "$(id)"}));
  // Waits up to 200 times 10ms, about two seconds, for the rename to happen.
  for (int i = 0; i < 200 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "/S\na b; touch pwned\n$(id)\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // start reports false when the program does not exist.
  EXPECT_FALSE(launcher.start(dir / "missing", {}));
  fs::remove_all(dir);
}

TEST(UpdaterManifest, reads_one_entry_or_a_platform_map_and_names_what_is_missing) {
  auto single = parse_release_manifest(R"({"version":"1.2.3","url":"https://u","signature":"s"})");
  ASSERT_TRUE(single);
  EXPECT_EQ(std::get<ReleaseEntry>(single->entries).url, "https://u");
  auto map = parse_release_manifest(
      R"({"version":"1.2.3","platforms":{"a":{"url":"u1","signature":"s1"},"b":{"url":"u2","signature":"s2"}}})");
  ASSERT_TRUE(map);
  EXPECT_EQ((std::get<std::map<std::string, ReleaseEntry>>(map->entries).size()), 2u);
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"[]", "release manifest is not an object"},
      {R"({"url":"u","signature":"s"})", "release manifest has no version text"},
      {R"({"version":"1","url":"u"})", "release manifest release has no signature text"},
      {R"({"version":"1","platforms":{"a":{"signature":"s"}}})",
       "release manifest platform a has no url text"},
      {R"({"version":"1","platforms":[]})", "release manifest platforms is not an object"},
  };
  // Each message says where the field is missing, down to the platform key.
  for (const auto& c : cases) EXPECT_EQ(parse_release_manifest(c.body).error(), c.error) << c.body;
  EXPECT_TRUE(valid_header_value("Movark/1.0.21"));
  EXPECT_FALSE(valid_header_value("Movark/1.0.21\r\nX-Injected: 1"));
}
