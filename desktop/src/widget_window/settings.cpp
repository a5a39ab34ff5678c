/*
 * Keeps the widget's settings in widget.json under the app data folder. Loading reads the file
 * with a size cap and falls back to defaults on any failure. Parsing hands each known key to
 * read_field by its index in kFields, and serializing writes every field, with absent values as
 * null. Saves copy the shared WidgetState under its mutex and write the file atomically. Moves
 * bump save_generation and schedule a delayed save, which runs only if no later move has come.
 */
#include "desktop/src/widget_window/settings.h"

#include <limits>

#include "platform/json/record.h"
#include "platform/json/strict.h"
#include "platform/os/fs.h"

namespace movark::widget_window {

namespace {

namespace json = platform::json;

// The cap passed to read_file_limited: 1 << 20 is 1048576 bytes.
constexpr std::size_t kFileLimit = 1 << 20;
// read_field switches on the position in this array (0 for x through 5 for title), so any
// reordering must be mirrored there.
constexpr json::Field kFields[] = {{"x"}, {"y"}, {"pinned"}, {"visible"}, {"dark"}, {"title"}};

// A coordinate is either nothing or an integer within the i32 bounds passed to get_integer_in. The
// narrowing cast below relies on those bounds.
platform::Result<std::optional<int32_t>> get_coordinate(const platform::Json& v) {
  auto read = json::get_optional(v, [](const platform::Json& n) {
    return json::get_integer_in(n, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), "i32");
  });
  if (!read) return platform::make_error(read.error());
  if (!*read) return std::optional<int32_t>();
  return std::optional<int32_t>(static_cast<int32_t>(**read));
}

platform::Result<void> read_field(WidgetSettings& s, std::size_t field, const platform::Json& v) {
  switch (field) {
    case 0:
      return json::assign(s.x, get_coordinate(v));
    case 1:
      return json::assign(s.y, get_coordinate(v));
    case 2:
      return json::assign(s.pinned, json::get_bool(v));
    case 3:
      return json::assign(s.visible, json::get_bool(v));
    case 4:
      return json::assign(s.dark, json::get_bool(v));
    // The default branch covers index 5, title, the last entry of kFields.
    default:
      return json::assign(s.title, json::get_optional(v, json::get_string));
  }
}

}  // namespace

std::optional<std::filesystem::path> widget_settings_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "widget.json";
}

std::optional<WidgetSettings> parse_widget_settings(std::string_view text) {
  auto parsed = json::parse(text, {.keep_repeated_keys = true});
  // Any parse or record failure yields nothing, and load_widget_settings turns that into defaults.
  if (!parsed) return std::nullopt;
  WidgetSettings s;
  auto given = json::read_record(
      *parsed, {"struct WidgetSettings", kFields, false, true},
      [&s](std::size_t field, const platform::Json& v) { return read_field(s, field, v); });
  if (!given) return std::nullopt;
  return s;
}

std::string serialize_widget_settings(const WidgetSettings& s) {
  platform::Json o;
  // Each absent optional is written as null, the form get_coordinate and the title reader take
  // back.
  o["x"] = s.x ? platform::Json(*s.x) : platform::Json(nullptr);
  o["y"] = s.y ? platform::Json(*s.y) : platform::Json(nullptr);
  o["pinned"] = s.pinned;
  o["visible"] = s.visible;
  o["dark"] = s.dark;
  o["title"] = s.title ? platform::Json(*s.title) : platform::Json(nullptr);
  return json::write(o);
}

WidgetSettings load_widget_settings(const platform::App& app) {
  auto path = widget_settings_path(app);
  // A missing app data folder or an unreadable file gives defaults, never an error.
  if (!path) return {};
  auto text = platform::os::read_file_limited(*path, kFileLimit);
  if (!text) return {};
  return parse_widget_settings(*text).value_or(WidgetSettings{});
}

void save_widget_settings(platform::App& app) {
  auto state = app.try_state<WidgetState>();
  if (!state) return;
  // The copy is taken under the lock, which is released before any path or file work.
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
  // fetch_add returns the old value, so generation is this move's own number; the third move gets
  // 3.
  const uint64_t generation = state->save_generation.fetch_add(1) + 1;
  // A timer on the UI thread rather than a thread per move: it never runs
  // beside another save, and never after the App is gone.
  app.run_after(kMoveSaveDelay, [&app, generation] { widget_save_debounce(app, generation); });
}

void widget_save_debounce(platform::App& app, uint64_t generation) {
  auto state = app.try_state<WidgetState>();
  // A later move has raised save_generation, so this timer is stale. Only the timer of the newest
  // move writes the file.
  if (!state || state->save_generation.load() != generation) return;
  save_widget_settings(app);
}

}  // namespace movark::widget_window
