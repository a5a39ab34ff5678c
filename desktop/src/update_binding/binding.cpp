/*
 * Builds the updater plug-in's settings from the application context: endpoints and install mode
 * from the configuration's `plugins.updater` object, the given key and User-Agent, the running
 * version, and the program's comparator and installer check. The header value is checked first, so
 * an invalid one returns before anything is built.
 */
#include "desktop/src/update_binding/binding.h"

#include "build_options.h"
#include "desktop/src/update_binding/comparator.h"
#include "desktop/src/update_binding/release_signature.h"

namespace movark::update_binding {

platform::Result<platform::plugins::UpdaterConfig> updater_plugin_config(
    const config::AppContext& context, const std::string& user_agent, const std::string& pubkey,
    std::shared_ptr<release_control::ControlState> control) {
  if (!platform::plugins::valid_header_value(user_agent))
    return platform::make_error(kUserAgentInvalid);
  platform::plugins::UpdaterConfig out;
  const platform::Json& plugins = context.config.plugins;
  // A missing or non-object `plugins` or `updater` entry is not an error: the result keeps what
  // UpdaterConfig starts with and gets no endpoints; non-text endpoint entries are skipped.
  if (plugins.is_object() && plugins.contains("updater") && plugins["updater"].is_object()) {
    const platform::Json& updater = plugins["updater"];
    if (auto endpoints = updater.find("endpoints");
        endpoints != updater.end() && endpoints->is_array())
      for (const auto& e : *endpoints)
        if (e.is_string()) out.endpoints.push_back(e.get<std::string>());
    if (auto windows = updater.find("windows"); windows != updater.end() && windows->is_object()) {
      // "quiet": the installer runs without its own window; otherwise it shows one.
      auto mode = windows->find("installMode");
      // Any install mode text other than "quiet" empties the installer arguments; a missing or
      // non-text mode leaves them as they are.
      if (mode != windows->end() && mode->is_string() && mode->get<std::string>() != "quiet")
        out.install_args.clear();
    }
  }
  out.pubkey = pubkey;
  const auto& v = context.package_info.version;
  // Only major, minor and patch go into the text, so major 1, minor 4, patch 2 gives "1.4.2".
  out.current_version =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  out.headers.emplace_back("User-Agent", user_agent);
  out.comparator = make_updater_comparator(pubkey, std::move(control));
  out.verifier = [](std::string_view bytes, const std::string& signature, const std::string& key) {
    return verify_installer_bytes(bytes, signature, key);
  };
  // Test builds point the plug-in at a test certificate-authority file; other builds leave ca_file
  // as it is.
  if constexpr (build_options::kTestBuild) out.ca_file = build_options::kTestCaFile;
  return out;
}

}  // namespace movark::update_binding
