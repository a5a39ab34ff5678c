#include "desktop/src/tray/labels.h"

#include <cstdint>
#include <vector>

#include "desktop/src/tray/strict_json.h"
#include "platform/os/fs.h"

namespace movark::tray {

namespace {

constexpr std::size_t kFileLimit = 1 << 20;

// Decodes valid UTF-8 into code points.
std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

const std::array<const char*, kLabelCount> kLabelKeys = {
    "orders",   "appointments",  "messages",      "checkUpdates",    "quit",       "open", "widget",
    "settings", "statusRunning", "statusOffline", "statusSignedOut", "widgetTitle"};

std::string& TrayLabels::field(std::size_t i) {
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
  std::vector<char32_t> kept;
  for (char32_t c : decode(value))
    if (!is_control(c)) kept.push_back(c);
  std::size_t begin = 0, end = kept.size();
  while (begin < end && is_white_space(kept[begin])) ++begin;
  while (end > begin && is_white_space(kept[end - 1])) --end;
  if (begin == end || end - begin > kMaxLabelCodePoints) return fallback;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) encode(kept[i], out);
  return out;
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

platform::Result<TrayLabels> read_tray_labels(
    const platform::Json& value, const std::function<bool(const std::string&)>& repeated) {
  TrayLabels labels = default_tray_labels();
  if (value.is_array()) {
    if (value.size() > kLabelCount) return platform::make_error("too many labels");
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_string()) return platform::make_error("label is not a string");
      labels.field(i) = value[i].get<std::string>();
    }
    return labels;
  }
  if (!value.is_object()) return platform::make_error("labels are not an object");
  for (const auto& [key, member] : value.items()) {
    auto index = tray_labels_field(key);
    if (!index) continue;
    if (repeated(key)) return platform::make_error("duplicate field `" + key + "`");
    if (!member.is_string()) return platform::make_error("label `" + key + "` is not a string");
    labels.field(*index) = member.get<std::string>();
  }
  return labels;
}

namespace {

std::optional<SavedTray> read_saved_tray(const std::string& text) {
  auto parsed = parse_strict_json(text);
  if (!parsed) return std::nullopt;
  const platform::Json& root = parsed->value;
  const platform::Json* labels = nullptr;
  const platform::Json* theme = nullptr;
  std::string labels_path = "/labels";
  if (root.is_object()) {
    if (parsed->repeated("/labels") || parsed->repeated("/theme")) return std::nullopt;
    if (auto it = root.find("labels"); it != root.end()) labels = &*it;
    if (auto it = root.find("theme"); it != root.end()) theme = &*it;
  } else if (root.is_array()) {
    if (root.size() > 2) return std::nullopt;
    if (root.size() > 0) labels = &root[0];
    if (root.size() > 1) theme = &root[1];
    labels_path = "/[]";
  } else {
    return std::nullopt;
  }

  SavedTray out;
  out.labels = default_tray_labels();
  if (labels) {
    auto read = read_tray_labels(
        *labels, [&](const std::string& key) { return parsed->repeated(labels_path + "/" + key); });
    if (!read) return std::nullopt;
    out.labels = *read;
  }
  if (theme && !theme->is_null()) {
    if (!theme->is_string()) return std::nullopt;
    const auto& t = theme->get_ref<const std::string&>();
    if (t == "dark" || t == "light") out.theme = t;
  }
  return out;
}

}  // namespace

SavedTray load_saved_tray(const platform::App& app) {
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
  nlohmann::ordered_json obj;
  nlohmann::ordered_json l = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < kLabelCount; ++i) l[kLabelKeys[i]] = labels.field(i);
  obj["labels"] = std::move(l);
  obj["theme"] = theme;
  return obj.dump();
}

void write_saved_tray(const platform::App& app, const TrayLabels& labels,
                      const std::string& theme) {
  auto path = tray_settings_path(app);
  if (!path) return;
  (void)platform::os::create_dirs(path->parent_path());
  (void)platform::os::write_atomic(*path, serialize_saved_tray(labels, theme));
}

}  // namespace movark::tray
