/*
 * Holds the twelve tray texts: the Turkish defaults, lookup by index and by JSON key, a per-field
 * cleaning step, and reading and writing tray.json. load_saved_tray reads the file under a 1 MiB
 * cap and parses it keeping repeated keys. It fills a record that starts from the defaults, then
 * cleans every label. A failure at any step yields the defaults with no theme. write_saved_tray
 * serialises the same shape back.
 */
#include "desktop/src/tray/labels.h"

#include "desktop/src/common/utf8.h"
#include "platform/json/record.h"
#include "platform/json/strict.h"
#include "platform/os/fs.h"

namespace movark::tray {

namespace {

constexpr std::size_t kFileLimit = 1 << 20;

// Covers the C0 controls, DEL and the C1 range 0x80..0x9F.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// Must stay in the order of field()'s switch and of TrayLabels' members, since all three share one
// index.
const std::array<const char*, kLabelCount> kLabelKeys = {
    "orders",   "appointments",  "messages",      "checkUpdates",    "quit",       "open", "widget",
    "settings", "statusRunning", "statusOffline", "statusSignedOut", "widgetTitle"};

std::string& TrayLabels::field(std::size_t i) {
  // Delegates to the const overload so both overloads share one index-to-member mapping.
  return const_cast<std::string&>(static_cast<const TrayLabels&>(*this).field(i));
}

const std::string& TrayLabels::field(std::size_t i) const {
  switch (i) {
    case 0:
      return orders;
    case 1:
      return appointments;
    case 2:
      return messages;
    case 3:
      return checkUpdates;
    case 4:
      return quit;
    case 5:
      return open;
    case 6:
      return widget;
    case 7:
      return settings;
    case 8:
      return statusRunning;
    case 9:
      return statusOffline;
    case 10:
      return statusSignedOut;
    // Any index from 11 up lands here; the loops in this file stay below kLabelCount.
    default:
      return widgetTitle;
  }
}

TrayLabels default_tray_labels() {
  return {"Siparişler",
          "Randevular",
          "Mesajlar",
          "Güncellemeleri denetle",
          "Movark'tan çık",
          "Movark'ı aç",
          "Widget'ı göster/gizle",
          "Ayarlar",
          "Movark çalışıyor",
          "Bağlantı yok",
          "Giriş yapılmadı",
          "Movark İşletmem"};
}

std::optional<std::size_t> tray_labels_field(const std::string& key) {
  for (std::size_t i = 0; i < kLabelCount; ++i)
    if (key == kLabelKeys[i]) return i;
  return std::nullopt;
}

std::string sanitize_label(const std::string& value, const std::string& fallback) {
  // Texts come from a JSON reader, so they decode; anything else is not a label.
  auto decoded = common::decode_utf8(value);
  if (!decoded) return fallback;
  std::u32string kept;
  for (char32_t c : *decoded)
    if (!is_control(c)) kept.push_back(c);
  const std::u32string_view trimmed = common::trim_unicode_space(kept);
  // Length is counted in code points after trimming, so 48 Turkish letters pass even though they
  // take more than 48 bytes.
  if (trimmed.empty() || trimmed.size() > kMaxLabelCodePoints) return fallback;
  return common::encode_utf8(trimmed);
}

TrayLabels sanitize_tray_labels(const TrayLabels& labels) {
  const TrayLabels defaults = default_tray_labels();
  TrayLabels out;
  for (std::size_t i = 0; i < kLabelCount; ++i)
    out.field(i) = sanitize_label(labels.field(i), defaults.field(i));
  return out;
}

std::optional<std::filesystem::path> tray_settings_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "tray.json";
}

namespace {

namespace json = platform::json;

const std::array<json::Field, kLabelCount> kLabelFields = [] {
  std::array<json::Field, kLabelCount> fields{};
  // Only the key is set; the indices match kLabelKeys and therefore field().
  for (std::size_t i = 0; i < kLabelCount; ++i) fields[i].key = kLabelKeys[i];
  return fields;
}();

constexpr json::Field kSavedTrayFields[] = {{"labels"}, {"theme"}};

std::optional<SavedTray> read_saved_tray(std::string_view text) {
  auto parsed = json::parse(text, {.keep_repeated_keys = true});
  if (!parsed) return std::nullopt;
  SavedTray out{default_tray_labels(), std::nullopt};
  auto given = json::read_record(
      *parsed, {"struct SavedTray", kSavedTrayFields, false, true},
      [&out](std::size_t field, const platform::Json& v) -> platform::Result<void> {
        // Field 0 is "labels"; the only other index is "theme".
        if (field == 0) return json::assign(out.labels, read_tray_labels(v));
        auto theme = json::get_optional(v, json::get_string);
        // A theme that cannot be read as an optional string fails the whole file; a string other
        // than "dark" or "light" is ignored and leaves the theme empty.
        if (!theme) return platform::make_error(theme.error());
        if (*theme == "dark" || *theme == "light") out.theme = *theme;
        return platform::ok_result();
      });
  if (!given) return std::nullopt;
  return out;
}

}  // namespace

platform::Result<TrayLabels> read_tray_labels(const platform::Json& value) {
  // Starts from the defaults so that keys the object lacks keep their default text.
  TrayLabels labels = default_tray_labels();
  auto given = json::read_record(value, {"struct TrayLabels", kLabelFields, false, true},
                                 [&labels](std::size_t field, const platform::Json& v) {
                                   return json::assign(labels.field(field), json::get_string(v));
                                 });
  if (!given) return platform::make_error(given.error());
  return labels;
}

SavedTray load_saved_tray(const platform::App& app) {
  // The fallback goes through the same cleaning as texts read from the file.
  SavedTray out{sanitize_tray_labels(default_tray_labels()), std::nullopt};
  auto path = tray_settings_path(app);
  if (!path) return out;
  auto text = platform::os::read_file_limited(*path, kFileLimit);
  if (!text) return out;
  auto saved = read_saved_tray(*text);
  if (!saved) return out;
  saved->labels = sanitize_tray_labels(saved->labels);
  return *saved;
}

std::string serialize_saved_tray(const TrayLabels& labels, const std::string& theme) {
  platform::Json obj;
  platform::Json l = platform::Json::object();
  // Written as an object keyed by kLabelKeys, which read_tray_labels accepts back.
  for (std::size_t i = 0; i < kLabelCount; ++i) l[kLabelKeys[i]] = labels.field(i);
  obj["labels"] = std::move(l);
  obj["theme"] = theme;
  return json::write(obj);
}

void write_saved_tray(const platform::App& app, const TrayLabels& labels,
                      const std::string& theme) {
  auto path = tray_settings_path(app);
  // Without a data directory nothing is saved.
  if (!path) return;
  (void)platform::os::create_dirs(path->parent_path());
  (void)platform::os::write_atomic(*path, serialize_saved_tray(labels, theme));
}

}  // namespace movark::tray
