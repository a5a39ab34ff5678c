/*
 * Parses text through nlohmann's SAX interface so that duplicate keys can be seen, then reads
 * records with a fixed error wording. StrictSax builds the value while recording, in
 * ParsedJson::repeated, the JSON pointer of each key met a second time in one object. JsonSource
 * pairs a value with that set and its own pointer. member and element extend the pointer, and
 * read_record asks repeats() before reading a field.
 */
#include "desktop/src/auth_store/strict_json.h"

namespace movark::auth_store {

using platform::Json;
using platform::make_error;
using platform::Result;

namespace {

// JSON Pointer escaping, one character at a time: "a~/b" becomes "a~0~1b", so a key holding '/'
// cannot pose as a nested path.
std::string escape_pointer_token(const std::string& token) {
  std::string out;
  for (char c : token) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Builds the value like nlohmann's own DOM parser and notes repeated keys.
class StrictSax : public nlohmann::json_sax<Json> {
 public:
  explicit StrictSax(ParsedJson& out) : out_(out) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    // The earlier value is already in the object being built, so contains() spots the second use:
    // {"a":{"b":1,"b":2}} records "/a/b".
    if (f.value->contains(k)) out_.repeated.insert(f.pointer + "/" + escape_pointer_token(k));
    f.key = k;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json* value;
    std::string pointer;
    std::string key;
  };

  // Places `v` where the parser is; returns the placed value and its pointer.
  std::pair<Json*, std::string> place(Json v) {
    // No open container: this is the top value, whose pointer is the empty root.
    if (stack_.empty()) {
      out_.value = std::move(v);
      return {&out_.value, ""};
    }
    // Frames hold raw pointers, which stay valid because only the innermost open container grows
    // and its ancestors are left alone until it closes.
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      // The size before the push is the new element's index, so a third element gets "/2".
      std::string ptr = f.pointer + "/" + std::to_string(f.value->size());
      f.value->push_back(std::move(v));
      return {&f.value->back(), ptr};
    }
    // operator[] overwrites on a repeated key, so the last value wins while the key is still
    // reported as repeated.
    Json& slot = (*f.value)[f.key];
    slot = std::move(v);
    return {&slot, f.pointer + "/" + escape_pointer_token(f.key)};
  }
  bool put(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json container) {
    auto [where, ptr] = place(std::move(container));
    stack_.push_back({where, std::move(ptr), {}});
    return true;
  }

  ParsedJson& out_;
  std::vector<Frame> stack_;
  std::string error_;
};

std::string quoted(const std::string& s) { return Json(s).dump(); }

}  // namespace

Result<ParsedJson> parse_strict(std::string_view text) {
  ParsedJson out;
  StrictSax sax(out);
  bool ok = false;
  try {
    // The last argument asks for strict parsing, so anything but whitespace after the value is an
    // error.
    ok = Json::sax_parse(text.begin(), text.end(), &sax, Json::input_format_t::json, true);
  } catch (const std::exception& e) {
    return make_error(e.what());
  }
  if (!ok) return make_error(sax.error().empty() ? "invalid JSON" : sax.error());
  return out;
}

JsonSource JsonSource::member(const std::string& key) const {
  // at() throws for a missing key; read_record only asks for keys it found with contains().
  return JsonSource(value_.at(key), repeated_, pointer_ + "/" + escape_pointer_token(key));
}

JsonSource JsonSource::element(std::size_t index) const {
  return JsonSource(value_.at(index), repeated_, pointer_ + "/" + std::to_string(index));
}

// With no set, as for a value that did not come from parse_strict, no key counts as repeated.
bool JsonSource::repeats(const std::string& key) const {
  return repeated_ && repeated_->count(pointer_ + "/" + escape_pointer_token(key)) > 0;
}

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
      return "string " + quoted(v.get<std::string>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

platform::Error invalid_type(const Json& value, std::string_view expected) {
  return make_error("invalid type: " + describe_json(value) + ", expected " +
                    std::string(expected));
}

Result<std::string> read_text(const JsonSource& src) {
  if (!src.value().is_string()) return invalid_type(src.value(), "a string");
  return src.value().get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const JsonSource& src) {
  if (src.value().is_null()) return std::optional<std::string>();
  auto t = read_text(src);
  if (!t) return make_error(t.error());
  return std::optional<std::string>(std::move(*t));
}

Result<bool> read_bool(const JsonSource& src) {
  if (!src.value().is_boolean()) return invalid_type(src.value(), "a boolean");
  return src.value().get<bool>();
}

Result<std::optional<std::vector<std::string>>> read_optional_text_list(const JsonSource& src) {
  using Out = std::optional<std::vector<std::string>>;
  if (src.value().is_null()) return Out();
  if (!src.value().is_array()) return invalid_type(src.value(), "a sequence");
  std::vector<std::string> list;
  for (std::size_t i = 0; i < src.value().size(); ++i) {
    auto t = read_text(src.element(i));
    if (!t) return make_error(t.error());
    list.push_back(std::move(*t));
  }
  return Out(std::move(list));
}

Result<void> read_record(const JsonSource& src, std::string_view name,
                         const std::vector<FieldSpec>& fields) {
  const Json& v = src.value();
  const std::string expected = "struct " + std::string(name);
  if (v.is_object()) {
    for (const FieldSpec& f : fields) {
      const bool has_key = v.contains(f.key);
      const bool has_alias = !f.alias.empty() && v.contains(f.alias);
      // A duplicate is the key and its alias both present, or either given twice in the text. The
      // message names the key even when the alias repeats, so with alias "_id" for "id",
      // {"_id":1,"_id":2} gives duplicate field `id`.
      if ((has_key && has_alias) || (has_key && src.repeats(f.key)) ||
          (has_alias && src.repeats(f.alias)))
        return make_error("duplicate field `" + f.key + "`");
      if (!has_key && !has_alias) continue;
      // Fields are read in table order, not text order, and the first read error ends the record.
      if (auto r = f.read(src.member(has_key ? f.key : f.alias)); !r) return r;
    }
    // Missing required keys are checked only after every present field is read, so a bad present
    // value is reported before a missing one.
    for (const FieldSpec& f : fields) {
      if (!f.required) continue;
      if (!v.contains(f.key) && !(!f.alias.empty() && v.contains(f.alias)))
        return make_error("missing field `" + f.key + "`");
    }
    return {};
  }
  if (v.is_array()) {
    std::size_t min_len = 0;
    // min_len is one past the last field that may not trail: with [a, b trailing, c, d trailing]
    // it is 3, so 3 or 4 elements pass.
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!fields[i].may_trail) min_len = i + 1;
    if (v.size() < min_len || v.size() > fields.size()) {
      const std::size_t n = fields.size();
      // The message gives the full field count even when fewer are allowed: 2 elements for 3
      // fields read "invalid length 2, expected struct X with 3 elements".
      return make_error("invalid length " + std::to_string(v.size()) + ", expected " + expected +
                        " with " + std::to_string(n) + (n == 1 ? " element" : " elements"));
    }
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto r = fields[i].read(src.element(i)); !r) return r;
    return {};
  }
  return invalid_type(v, expected);
}

}  // namespace movark::auth_store
