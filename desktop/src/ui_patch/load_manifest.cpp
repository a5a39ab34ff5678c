// The gate every manifest text passes before it is stored or served.

#include "desktop/src/release_control/apply.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/signed_text.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/src/ui_patch/utc_stamp.h"

namespace movark::ui_patch {

using platform::make_error;
using platform::Result;

// Checks run in a fixed order: signature, parse, structural rules, server switch, blocked list,
// then the timestamp floor; the first failure is the answer.
Result<UiManifest> load_ui_manifest(std::string_view manifest_text, std::string_view signature_text,
                                    const ManifestGate& gate) {
  if (!gate.pubkey) return make_error("updater pubkey yapılandırılmamış");
  // The signature is verified on the raw text before parsing, so unsigned text never reaches the
  // parser.
  if (auto verified = verify_signed_text(manifest_text, signature_text, *gate.pubkey); !verified)
    return make_error(verified.error());
  auto manifest = parse_ui_manifest(manifest_text);
  if (!manifest) return make_error("manifest ayrıştırılamadı: " + manifest.error());
  if (auto checked = check_ui_manifest(*manifest, gate.site_host); !checked)
    return make_error(checked.error());

  // Without a ControlState the server switch is not consulted.
  if (gate.control && !release_control::ui_patch_allowed(*gate.control, manifest->frontendHash))
    return make_error("UI yaması sunucu tarafından kapatılmış");
  if (!gate.ui_folder) return make_error(gate.ui_folder.error());
  // A hash listed as blocked is refused here, before prepare or activate touch any file.
  if (load_blocked_hashes(*gate.ui_folder).contains(manifest->frontendHash))
    return make_error("bu yama daha önce açılışta çökmüştü, tekrar denenmiyor");
  const auto floor = read_manifest_floor(*gate.ui_folder);
  // With no floor recorded the stamp is compared against none; the error shows both values through
  // debug_optional_text.
  if (!stamp_at_least(manifest->generatedAt,
                      floor ? std::optional<std::string_view>(*floor) : std::nullopt))
    return make_error("manifest bayat ya da damgasız (generatedAt=" +
                      debug_optional_text(manifest->generatedAt) +
                      ", taban=" + debug_optional_text(floor) + ")");
  return manifest;
}

}  // namespace movark::ui_patch
