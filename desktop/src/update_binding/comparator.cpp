/*
 * Decides whether the updater may offer a release. The hook from make_updater_comparator parses
 * both version texts and gathers the release's single signature or its per-platform signatures;
 * release_version_comparator verifies them first, with no lock held, then applies the
 * release-control rules of release_allowed under a shared lock on ControlState. A signature
 * refusal is stored in updater_error under the exclusive lock and the release is refused.
 */
#include "desktop/src/update_binding/comparator.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "desktop/src/common/utf8.h"
#include "desktop/src/update_binding/release_signature.h"

namespace movark::update_binding {

namespace {

// Surrounding Unicode space is trimmed on both sides, so a document entry " 1.2.0 " matches the
// version text "1.2.0".
bool listed(const std::vector<std::string>& blocked, const std::string& version_text) {
  const std::string_view wanted = common::trim_unicode_space(version_text);
  return std::any_of(blocked.begin(), blocked.end(), [&](const std::string& entry) {
    return common::trim_unicode_space(entry) == wanted;
  });
}

platform::Result<void> check_signatures(const ReleaseCandidate& release,
                                        const std::string& pubkey) {
  if (const auto* one = std::get_if<std::string>(&release.signatures))
    return verify_release_signature(release.version, *one, pubkey);
  const auto& entries =
      std::get<std::vector<std::pair<std::string, std::string>>>(release.signatures);
  // An empty platform map counts as unsigned; the first failing entry's error is returned and
  // later entries are not checked.
  if (entries.empty()) return platform::make_error(kNoSignatures);
  for (const auto& [platform_name, signature] : entries)
    if (auto ok = verify_release_signature(release.version, signature, pubkey); !ok) return ok;
  return {};
}

}  // namespace

bool release_allowed(const SemVer& current, const SemVer& release,
                     const release_control::ReleaseControl* control, uint8_t bucket) {
  // Build metadata never makes a release newer: "1.0.21+hotfix" is not above
  // 1.0.21, or it would be offered again after every install.
  if (!control) return is_newer(release, current);
  if (listed(control->blockedVersions, to_string(release))) return false;
  // When the running version is blocked, any different release is offered, older ones included,
  // before the minimum and rollout rules are consulted.
  if (listed(control->blockedVersions, to_string(current))) return release != current;
  // A release at or above minVersion is offered to installs below it whatever their bucket; a
  // minVersion that does not parse is ignored.
  if (control->minVersion) {
    auto minimum = parse_semver(common::trim_unicode_space(*control->minVersion));
    if (minimum && compare_precedence(current, *minimum) < 0 &&
        compare_precedence(release, *minimum) >= 0)
      return true;
  }
  // Percentages above 100 act as 100; bucket 30 passes at 31 percent and up, and bucket 0 is
  // excluded only at 0 percent.
  const unsigned percent = std::min<unsigned>(control->rolloutPercent, 100);
  return is_newer(release, current) && bucket < percent;
}

bool release_version_comparator(const SemVer& current, const ReleaseCandidate& release,
                                const std::string& pubkey, release_control::ControlState& state) {
  // Verification runs before any lock is taken, so a slow check never holds up the thread applying
  // a document.
  if (auto signed_ok = check_signatures(release, pubkey); !signed_ok) {
    std::unique_lock lock(state.lock);
    state.updater_error = signed_ok.error();
    return false;
  }
  std::shared_lock lock(state.lock);
  return release_allowed(current, release.version, state.control.get(), state.install_bucket);
}

std::function<platform::Result<bool>(const std::string&, const platform::plugins::Release&)>
make_updater_comparator(std::string pubkey, std::shared_ptr<release_control::ControlState> state) {
  return [pubkey = std::move(pubkey), state = std::move(state)](
             const std::string& current_text,
             const platform::plugins::Release& release) -> platform::Result<bool> {
    auto current = parse_semver(current_text);
    if (!current) return platform::make_error(current.error());
    auto version = parse_semver(release.version);
    if (!version) return platform::make_error(version.error());
    ReleaseCandidate candidate{*version, {}};
    if (const auto* one = std::get_if<platform::plugins::ReleaseEntry>(&release.entries)) {
      candidate.signatures = one->signature;
    } else {
      std::vector<std::pair<std::string, std::string>> entries;
      for (const auto& [name, entry] :
           std::get<std::map<std::string, platform::plugins::ReleaseEntry>>(release.entries))
        entries.emplace_back(name, entry.signature);
      candidate.signatures = std::move(entries);
    }
    return release_version_comparator(*current, candidate, pubkey, *state);
  };
}

}  // namespace movark::update_binding
