#pragma once
// Answers every request of the program's own scheme: from the active UI patch
// when it holds the file and the file's object is intact, otherwise from the
// embedded web files. Never reaches the network; never fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/scheme.h"

namespace movark::config {
class EmbeddedAssetStore;
}

namespace movark::ui_patch {

struct UiPatchState;

struct EmbeddedAsset {
  std::vector<uint8_t> bytes;
  std::string content_type;
  std::optional<std::string> page_policy;
};

// Content type of a patched file, by the extension of its manifest key.
std::string content_type_for_path(std::string_view key);

// Content type of an embedded file: leading-signature detection first, then
// the extension of the requested name.
std::string embedded_content_type(std::string_view name, const std::vector<uint8_t>& bytes);

// Status 200 with Content-Type, Cache-Control "no-store" and, for HTML, the
// page policy; an empty 200 response when a header value is not one.
platform::SchemeResponse build_ui_response(const std::optional<std::string>& page_policy,
                                           std::vector<uint8_t> body, const std::string& content_type);

std::optional<EmbeddedAsset> resolve_embedded_asset(const config::EmbeddedAssetStore& store,
                                                    std::string_view name);

// Where the handler finds its inputs. `ui_folder` is the folder `ui`, or an
// error when it cannot be resolved; `patch` may be null.
struct ServeInputs {
  const config::EmbeddedAssetStore* store = nullptr;
  const UiPatchState* patch = nullptr;
  platform::Result<std::filesystem::path> ui_folder = platform::make_error("ui folder unknown");
  // The policy of every HTML response: the embedded main page's. It depends on
  // compiled-in data only, so the program computes it once (main_page_policy);
  // when absent it is computed per request.
  const std::optional<std::string>* main_policy = nullptr;
};

// The page policy of the embedded main page, or none when the store has no such page.
std::optional<std::string> main_page_policy(const config::EmbeddedAssetStore& store);

void serve_ui_request(const ServeInputs& inputs, const platform::SchemeRequest& request,
                      platform::SchemeResponder& responder);

}  // namespace movark::ui_patch
