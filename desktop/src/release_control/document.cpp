/*
 * Parses a release-control document strictly with the platform's record reader. Each RecordSpec
 * lists its fields in member order, and read_record calls back with a field's index, which the
 * lambdas map to the matching member. The nested uiPatch record is read through its own spec by
 * read_ui_patch.
 */
#include "desktop/src/release_control/document.h"

#include "platform/json/record.h"
#include "platform/json/strict.h"

namespace movark::release_control {

namespace json = platform::json;
using platform::make_error;
using platform::Result;

namespace {

constexpr json::Field kUiPatchFields[] = {{"enabled"}, {"blockedHashes"}};
constexpr json::RecordSpec kUiPatchSpec{"struct UiPatchControl", kUiPatchFields,
                                        /*refuse_unknown_keys=*/true, /*accept_array=*/true,
                                        /*array_min=*/0};

// The callback in read_release_control switches on positions in this list, so reordering the list
// without changing the switch would fill the wrong members.
constexpr json::Field kControlFields[] = {{"schema", true},   {"minVersion"}, {"blockedVersions"},
                                          {"rolloutPercent"}, {"uiPatch"},    {"generatedAt"}};
constexpr json::RecordSpec kControlSpec{"struct ReleaseControl", kControlFields,
                                        /*refuse_unknown_keys=*/true, /*accept_array=*/true,
                                        /*array_min=*/1};

Result<std::vector<std::string>> read_texts(const json::Value& v) {
  return json::get_array(v, json::get_string);
}

Result<std::optional<std::string>> read_optional_text(const json::Value& v) {
  return json::get_optional(v, json::get_string);
}

Result<uint8_t> read_u8(const json::Value& v) {
  // Values outside 0..255 are refused, so the narrowing cast below cannot wrap. A value such as
  // 150 passes and is kept as 150.
  auto n = json::get_integer_in(v, 0, 255, "u8");
  if (!n) return make_error(n.error());
  return static_cast<uint8_t>(*n);
}

Result<UiPatchControl> read_ui_patch(const json::Value& value) {
  UiPatchControl out;
  auto given = json::read_record(value, kUiPatchSpec, [&](std::size_t i, const json::Value& v) {
    // Index 0 is enabled, and any other index goes to blockedHashes. This holds because the spec
    // lists exactly two fields.
    if (i == 0) return json::assign(out.enabled, json::get_bool(v));
    return json::assign(out.blockedHashes, read_texts(v));
  });
  if (!given) return make_error(given.error());
  return out;
}

}  // namespace

Result<ReleaseControl> read_release_control(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return make_error(parsed.error());
  ReleaseControl out;
  auto given = json::read_record(*parsed, kControlSpec, [&](std::size_t i, const json::Value& v) {
    switch (i) {
      case 0:
        return json::assign(out.schema, json::get_u32(v));
      case 1:
        return json::assign(out.minVersion, read_optional_text(v));
      case 2:
        return json::assign(out.blockedVersions, read_texts(v));
      case 3:
        return json::assign(out.rolloutPercent, read_u8(v));
      case 4:
        return json::assign(out.uiPatch, read_ui_patch(v));
      // The default case serves index 5, generatedAt, the last of the six fields.
      default:
        return json::assign(out.generatedAt, read_optional_text(v));
    }
  });
  if (!given) return make_error(given.error());
  return out;
}

}  // namespace movark::release_control
