#pragma once
// Strict reading of the session store's JSON records.
//
// Records are read from a parsed value (an IPC argument) or from text (the
// session file, the service's answers). A parse of text keeps track of keys
// that an object repeats, so that a record can refuse a field given twice
// while keys it does not know are skipped whatever they hold. Nothing may
// follow the value but JSON blanks.
//
// Messages follow one wording: "invalid type: <what>, expected <what>",
// "missing field `<key>`", "duplicate field `<key>`",
// "invalid length <n>, expected struct <Name> with <m> elements".
//
// Local until the shared strict reader in platform/json lands.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/types.h"

namespace movark::auth_store {

struct ParsedJson {
  platform::Json value;
  std::set<std::string> repeated;  // JSON pointers of keys an object gave more than once
};

platform::Result<ParsedJson> parse_strict(std::string_view text);

// A value being read, with where it sits in the parsed text.
class JsonSource {
 public:
  JsonSource(const platform::Json& value, const std::set<std::string>* repeated = nullptr,
             std::string pointer = {})
      : value_(value), repeated_(repeated), pointer_(std::move(pointer)) {}
  const platform::Json& value() const { return value_; }
  JsonSource member(const std::string& key) const;
  JsonSource element(std::size_t index) const;
  bool repeats(const std::string& key) const;

 private:
  const platform::Json& value_;
  const std::set<std::string>* repeated_;
  std::string pointer_;
};

// "string \"x\"", "integer `5`", "null", "map", "sequence", ...
std::string describe_json(const platform::Json& value);
platform::Error invalid_type(const platform::Json& value, std::string_view expected);

platform::Result<std::string> read_text(const JsonSource& src);
platform::Result<std::optional<std::string>> read_optional_text(const JsonSource& src);
platform::Result<bool> read_bool(const JsonSource& src);
platform::Result<std::optional<std::vector<std::string>>> read_optional_text_list(
    const JsonSource& src);

// One field of a record, in declaration order.
struct FieldSpec {
  std::string key;
  std::string alias;       // a second name, or empty
  bool required = true;    // a missing key in the object form is an error
  bool may_trail = false;  // may be left off at the end of the array form
  std::function<platform::Result<void>(const JsonSource&)> read;
};

// A FieldSpec reader that stores what `reader` gives into `slot`.
template <class T, class F>
std::function<platform::Result<void>(const JsonSource&)> read_into(T& slot, F reader) {
  return [&slot, reader](const JsonSource& s) -> platform::Result<void> {
    auto r = reader(s);
    if (!r) return platform::make_error(r.error());
    slot = std::move(*r);
    return {};
  };
}

// Reads the object or array form of a record named `name` ("StoredUser").
platform::Result<void> read_record(const JsonSource& src, std::string_view name,
                                   const std::vector<FieldSpec>& fields);

}  // namespace movark::auth_store
