#include "desktop/src/widget_window/settings.h"

#include <array>
#include <limits>

#include "desktop/src/tray/strict_json.h"
#include "platform/os/fs.h"

namespace movark::widget_window {

namespace {

constexpr std::size_t kFileLimit = 1 << 20;
constexpr std::array<const char*, 6> kKeys = {"x", "y", "pinned", "visible", "dark", "title"};

bool read_coordinate(const platform::Json& v, std::optional<int32_t>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  if (v.is_number_unsigned()) {
    auto n = v.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  if (v.is_number_integer()) {
    auto n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  return false;
}

bool read_flag(const platform::Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool read_title(const platform::Json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool read_field(std::size_t index, const platform::Json& v, WidgetSettings& s) {
  switch (index) {
    case 0:
      return read_coordinate(v, s.x);
    case 1:
      return read_coordinate(v, s.y);
    case 2:
      return read_flag(v, s.pinned);
    case 3:
      return read_flag(v, s.visible);
    case 4:
      return read_flag(v, s.dark);
    default:
      return read_title(v, s.title);
  }
}

}  // namespace

std::optional<std::filesystem::path> widget_settings_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "widget.json";
}

std::optional<WidgetSettings> parse_widget_settings(std::string_view text) {
  auto parsed = tray::parse_strict_json(text);
  if (!parsed) return std::nullopt;
  const platform::Json& root = parsed->value;
  WidgetSettings s;
  if (root.is_array()) {
    if (root.size() > kKeys.size()) return std::nullopt;
    for (std::size_t i = 0; i < root.size(); ++i)
      if (!read_field(i, root[i], s)) return std::nullopt;
    return s;
  }
  if (!root.is_object()) return std::nullopt;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    auto it = root.find(kKeys[i]);
    if (it == root.end()) continue;
    if (parsed->repeated(std::string("/") + kKeys[i])) return std::nullopt;
    if (!read_field(i, *it, s)) return std::nullopt;
  }
  return s;
}

std::string serialize_widget_settings(const WidgetSettings& s) {
  nlohmann::ordered_json o;
  o["x"] = s.x ? nlohmann::ordered_json(*s.x) : nlohmann::ordered_json(nullptr);
  o["y"] = s.y ? nlohmann::ordered_json(*s.y) : nlohmann::ordered_json(nullptr);
  o["pinned"] = s.pinned;
  o["visible"] = s.visible;
  o["dark"] = s.dark;
  o["title"] = s.title ? nlohmann::ordered_json(*s.title) : nlohmann::ordered_json(nullptr);
  return o.dump();
}

WidgetSettings load_widget_settings(const platform::App& app) {
  auto path = widget_settings_path(app);
  if (!path) return {};
  auto text = platform::os::read_file_limited(*path, kFileLimit);
  if (!text) return {};
  return parse_widget_settings(*text).value_or(WidgetSettings{});
}

void save_widget_settings(platform::App& app) {
  auto state = app.try_state<WidgetState>();
  if (!state) return;
  const WidgetSettings copy = state->copy();
  auto path = widget_settings_path(app);
  if (!path) return;
  (void)platform::os::create_dirs(path->parent_path());
  // Saves run only on the UI thread, so they never interleave; the atomic
  // write keeps a reader from seeing half a file.
  (void)platform::os::write_atomic(*path, serialize_widget_settings(copy));
}

void record_widget_move(platform::App& app, int32_t x, int32_t y) {
  auto state = app.try_state<WidgetState>();
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    state->settings.x = x;
    state->settings.y = y;
  }
  const uint64_t generation = state->save_generation.fetch_add(1) + 1;
  // A timer on the UI thread rather than a thread per move: it never runs
  // beside another save, and never after the App is gone.
  app.run_after(kMoveSaveDelay, [&app, generation] { widget_save_debounce(app, generation); });
}

void widget_save_debounce(platform::App& app, uint64_t generation) {
  auto state = app.try_state<WidgetState>();
  if (!state || state->save_generation.load() != generation) return;
  save_widget_settings(app);
}

}  // namespace movark::widget_window
