/*
 * Checks the strict JSON layer. parse takes exactly one value and refuses duplicates, trailing
 * text and deep nesting, with messages that give line and column. Typed getters read a value or
 * say what it was and what was expected. read_record maps an object or array onto a list of fields
 * and calls back once per field index. Person and Session are test records whose readers and
 * writer show how field indexes, aliases and nested records fit together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "platform/json/record.h"
#include "platform/json/strict.h"

namespace json = platform::json;
using json::Value;

namespace {

// ---- parse ----

TEST(StrictJsonParse, AcceptsOneValueWithBlanksAround) {
  const char* texts[] = {
      "{\"a\":1}",
      " \t\r\n[1, 2 ,3]\n",
      "\"x\"",
      "null",
      "-12.5e3",
      "{\"a\":{\"a\":1},\"b\":[{\"a\":1},{\"a\":2}]}",  // one key in different objects
  };
  for (const char* text : texts) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text << ": " << (v ? "" : v.error());
  }
}

TEST(StrictJsonParse, RefusesWithTheReasonAndPlace) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count from 1 and point at the last character read. For the repeated a, column 10 is
  // the closing quote of its second key. Trailing text is placed at its first character, as column
  // 9 in the fourth case, and empty input gives column 0. A duplicate is refused even inside an
  // object that no record reads.
  const Case cases[] = {
      {"{\"a\":1,\"a\":2}", "duplicate field `a` at line 1 column 10"},
      {"{\"x\":[{\"b\":1,\n\"b\":2}]}", "duplicate field `b` at line 2 column 3"},
      {"{\"skip\":{\"q\":1,\"q\":1},\"a\":1}", "duplicate field `q` at line 1 column 18"},
      {"{\"a\":1} x", "trailing characters at line 1 column 9"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"[1,2", "EOF while parsing a value at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_FALSE(v.ok()) << c.text;
    EXPECT_EQ(v.error(), c.error) << c.text;
  }
}

TEST(StrictJsonParse, RefusesWhatIsNotJson) {
  // Common extensions are refused: comments, single quotes, trailing commas, leading zeros, plus
  // signs, NaN, raw tabs in strings and broken strings.
  const std::string texts[] = {
      "{\"a\":}",    "[1,]",         "{'a':1}",       "NaN",      "01", "/* c */ 1",  "{\"a\" 1}",
      "\"\\ud800\"", "\"\xC3\x28\"", "\"tab\there\"", "[1] // c", "+1", "{\"a\":1,}", "tru",
  };
  for (const auto& text : texts) {
    auto v = json::parse(text);
    EXPECT_FALSE(v.ok()) << text;
    if (!v.ok()) {
      // Each error names its place, whatever the fault.
      EXPECT_NE(v.error().find(" at line "), std::string::npos) << v.error();
      // The text goes back to pages as JSON, so it must not echo broken bytes.
      EXPECT_NO_THROW((void)platform::Json(v.error()).dump()) << text;
    }
  }
}

TEST(StrictJsonParse, BoundsNestingDepth) {
  // 128 levels parse. 100000 levels are refused with a recursion-limit error whose column varies,
  // so only its start is compared.
  const std::string ok_text = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(json::parse(ok_text).ok());
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto v = json::parse(deep);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().rfind("recursion limit exceeded at line 1 column ", 0), 0u) << v.error();
}

TEST(StrictJsonParse, KeepsRepeatedKeysAsMembersWhenAsked) {
  // Keeps every member of a repeated key, as the results below show: writing reproduces the text,
  // and the object counts three members.
  const json::ParseOptions keep{true};
  auto v = json::parse("{\"a\":1,\"b\":{\"c\":[{\"d\":1,\"d\":2}],\"c\":3},\"a\":2}", keep);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(json::write(*v), "{\"a\":1,\"b\":{\"c\":[{\"d\":1,\"d\":2}],\"c\":3},\"a\":2}");
  EXPECT_EQ(v->size(), 3u);
  EXPECT_EQ(v->at("a"), 1);  // lookups see the first
  // Everything else stays refused.
  EXPECT_EQ(json::parse("{\"a\":1,\"a\":2} x", keep).error(),
            "trailing characters at line 1 column 15");
  EXPECT_EQ(json::parse("\xEF\xBB\xBF{}", keep).error(), "expected value at line 1 column 1");
}

TEST(StrictJsonParse, KeepsMembersInTheOrderWritten) {
  // Members are written back in the order read, not sorted, and multibyte strings pass through
  // unchanged.
  auto v = json::parse("{\"z\":1,\"a\":{\"y\":true,\"b\":null},\"m\":\"\xC5\x9F\"}");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(json::write(*v), "{\"z\":1,\"a\":{\"y\":true,\"b\":null},\"m\":\"\xC5\x9F\"}");
}

// ---- value getters ----

TEST(StrictJsonValues, ReadTypesAndRanges) {
  struct Case {
    const char* text;
    const char* getter;
    std::string expected;  // the value as text, or the error
  };
  // Numbers keep whether they were written as integers. A u64 read of 18446744073709551616, one
  // past the largest u64, or of -0, 1.0 or 1e2, is a type error naming a floating point. -1 is an
  // integer out of range, so it is an invalid value. Strings are never converted to numbers.
  const Case cases[] = {
      {"0", "u64", "0"},
      {"18446744073709551615", "u64", "18446744073709551615"},
      {"18446744073709551616", "u64",
       "invalid type: floating point `18446744073709551616.0`, expected u64"},
      {"-1", "u64", "invalid value: integer `-1`, expected u64"},
      {"-0", "u64", "invalid type: floating point `-0.0`, expected u64"},
      {"1.0", "u64", "invalid type: floating point `1.0`, expected u64"},
      {"1e2", "u64", "invalid type: floating point `100.0`, expected u64"},
      {"\"5\"", "u64", "invalid type: string \"5\", expected u64"},
      {"null", "u64", "invalid type: null, expected u64"},
      {"true", "u64", "invalid type: boolean `true`, expected u64"},
      {"4294967295", "u32", "4294967295"},
      {"4294967296", "u32", "invalid value: integer `4294967296`, expected u32"},
      {"-9223372036854775808", "i64", "-9223372036854775808"},
      {"9223372036854775808", "i64", "invalid value: integer `9223372036854775808`, expected i64"},
      {"10", "1to10", "10"},
      {"11", "1to10", "invalid value: integer `11`, expected an integer from 1 to 10"},
      {"0", "1to10", "invalid value: integer `0`, expected an integer from 1 to 10"},
      {"2.5", "1to10", "invalid type: floating point `2.5`, expected an integer from 1 to 10"},
      {"2.5", "number", "2.5"},
      {"7", "number", "7"},
      {"\"7\"", "number", "invalid type: string \"7\", expected f64"},
      {"\"a\\\"b\"", "string", "a\"b"},
      {"5", "string", "invalid type: integer `5`, expected a string"},
      {"[]", "string", "invalid type: sequence, expected a string"},
      {"{}", "string", "invalid type: map, expected a string"},
      {"false", "bool", "false"},
      {"0", "bool", "invalid type: integer `0`, expected a boolean"},
  };
  // Turns a getter's result into the text compared with expected: either the error itself or the
  // value formatted by its type.
  auto read = [](const Value& v, const std::string& getter) -> std::string {
    auto text = [](auto r) -> std::string {
      if (!r) return r.error();
      if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, std::string>) {
        return *r;
      } else if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, bool>) {
        return *r ? "true" : "false";
      } else if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, double>) {
        char buf[32];
        // %g prints 2.5 as 2.5 and 7.0 as 7.
        std::snprintf(buf, sizeof buf, "%g", *r);
        return buf;
      } else {
        return std::to_string(*r);
      }
    };
    if (getter == "u64") return text(json::get_u64(v));
    if (getter == "u32") return text(json::get_u32(v));
    if (getter == "i64") return text(json::get_i64(v));
    // The last argument becomes the expected part of the error message.
    if (getter == "1to10") return text(json::get_integer_in(v, 1, 10, "an integer from 1 to 10"));
    if (getter == "number") return text(json::get_number(v));
    if (getter == "string") return text(json::get_string(v));
    if (getter == "bool") return text(json::get_bool(v));
    return "unknown getter";
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(read(*v, c.getter), c.expected) << c.text << " as " << c.getter;
  }
}

// ---- records ----

struct Person {
  std::string id;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::vector<std::string>> tags;
  bool active = true;
  json::Given given;
};

// Field order gives the index passed to read_person's callback. The first two fields are required.
// id also accepts the key _id, and giving both counts as a duplicate.
constexpr json::Field kPersonFields[] = {
    {"id", true, "_id"}, {"name", true}, {"phone"}, {"tags"}, {"active"},
};

json::RecordSpec person_spec(bool refuse_unknown = false, bool accept_array = true) {
  // As the tests show, the 3 is a minimum array length: arrays of 3 to 5 elements read, while 2 or
  // 6 are refused with a message naming all 5.
  return {"struct Person", kPersonFields, refuse_unknown, accept_array, 3};
}

platform::Result<Person> read_person(const Value& v, const json::RecordSpec& spec) {
  Person p;
  // The callback gets each field's index and value, stores the value and returns any getter error,
  // and read_record adds the key to that error. The result says which fields were present and is
  // kept in given, so a null can be told from a missing key.
  auto given =
      json::read_record(v, spec, [&](std::size_t i, const Value& x) -> platform::Result<void> {
        switch (i) {
          case 0:
            return json::assign(p.id, json::get_string(x));
          case 1:
            return json::assign(p.name, json::get_string(x));
          case 2:
            // get_optional maps null to an empty optional and otherwise applies the getter.
            return json::assign(p.phone, json::get_optional(x, json::get_string));
          case 3:
            return json::assign(p.tags, json::get_optional(x, [](const Value& a) {
                                  return json::get_array(a, json::get_string);
                                }));
          // Index 4 is active. Absent fields keep their defaults.
          default:
            return json::assign(p.active, json::get_bool(x));
        }
      });
  if (!given) return platform::make_error(given.error());
  p.given = *given;
  return p;
}

std::string person_to_json(const Person& p) {
  Value out = Value::object();
  out["id"] = p.id;
  out["name"] = p.name;
  // Absent optionals are written as null, so every field appears in the output.
  out["phone"] = p.phone ? Value(*p.phone) : Value(nullptr);
  out["tags"] = p.tags ? Value(*p.tags) : Value(nullptr);
  out["active"] = p.active;
  return json::write(out);
}

struct Session {
  Person user;
  std::string token;
};

constexpr json::Field kSessionFields[] = {{"user", true}, {"token", true}};

platform::Result<Session> read_session(const Value& v) {
  Session s;
  // Session needs both fields, skips unknown keys and takes arrays with 2 elements.
  auto given = json::read_record(v, {"struct Session", kSessionFields, false, true, 2},
                                 [&](std::size_t i, const Value& x) -> platform::Result<void> {
                                   // An error from the nested Person comes back with its own key,
                                   // and read_record prefixes user to it, giving user.id.
                                   if (i == 0)
                                     return json::assign(s.user, read_person(x, person_spec()));
                                   return json::assign(s.token, json::get_string(x));
                                 });
  if (!given) return platform::make_error(given.error());
  return s;
}

TEST(StrictJsonRecord, ReadsObjectAndArrayForms) {
  struct Case {
    const char* text;
    const char* written;  // person_to_json of what was read
  };
  // Unknown keys are skipped by default, even with nested values, and a 3-element array leaves the
  // last two fields at their defaults.
  const Case cases[] = {
      {"{\"name\":\"Ay\xC5\x9F"
       "e\",\"id\":\"1\"}",
       "{\"id\":\"1\",\"name\":\"Ay\xC5\x9F"
       "e\",\"phone\":null,\"tags\":null,\"active\":true}"},
      {"{\"_id\":\"1\",\"name\":\"n\",\"phone\":\"+90\",\"tags\":[\"a\",\"b\"],\"active\":false}",
       "{\"id\":\"1\",\"name\":\"n\",\"phone\":\"+90\",\"tags\":[\"a\",\"b\"],\"active\":false}"},
      {"{\"id\":\"1\",\"name\":\"n\",\"extra\":{\"deep\":[1,{\"x\":null}]},\"more\":5}",
       "{\"id\":\"1\",\"name\":\"n\",\"phone\":null,\"tags\":null,\"active\":true}"},
      {"[\"1\",\"n\",null]",
       "{\"id\":\"1\",\"name\":\"n\",\"phone\":null,\"tags\":null,\"active\":true}"},
      {"[\"1\",\"n\",\"+90\",[\"t\"],false]",
       "{\"id\":\"1\",\"name\":\"n\",\"phone\":\"+90\",\"tags\":[\"t\"],\"active\":false}"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    auto p = read_person(*v, person_spec());
    ASSERT_TRUE(p.ok()) << c.text << ": " << p.error();
    EXPECT_EQ(person_to_json(*p), c.written) << c.text;
  }
}

TEST(StrictJsonRecord, RefusesWithTextsThatNameTheKey) {
  struct Case {
    const char* text;
    std::string error;
    bool refuse_unknown = false;
    bool accept_array = true;
  };
  // Fields are read in the order written, so the first bad value is reported even before a missing
  // required field. Array elements are reported under their field's key. refuse_unknown lists
  // every expected key, and accept_array false refuses any array.
  const Case cases[] = {
      {"{\"name\":\"n\"}", "missing field `id`"},
      {"{}", "missing field `id`"},
      {"{\"id\":\"1\"}", "missing field `name`"},
      {"{\"id\":5,\"name\":\"n\"}", "invalid type: integer `5`, expected a string at key `id`"},
      // Reading stops at the first error in the order written.
      {"{\"name\":5}", "invalid type: integer `5`, expected a string at key `name`"},
      {"{\"name\":5,\"id\":6}", "invalid type: integer `5`, expected a string at key `name`"},
      {"{\"id\":\"1\",\"_id\":\"2\",\"name\":\"n\"}", "duplicate field `id`"},
      {"{\"id\":\"1\",\"name\":\"n\",\"active\":null}",
       "invalid type: null, expected a boolean at key `active`"},
      {"{\"id\":\"1\",\"name\":\"n\",\"tags\":[\"a\",5]}",
       "invalid type: integer `5`, expected a string at index 1 at key `tags`"},
      {"{\"id\":\"1\",\"name\":\"n\",\"x\":1}",
       "unknown field `x`, expected one of `id`, `name`, `phone`, `tags`, `active`", true},
      {"[\"1\",\"n\"]", "invalid length 2, expected struct Person with 5 elements"},
      {"[\"1\",\"n\",null,null,true,1]",
       "invalid length 6, expected struct Person with 5 elements"},
      {"[1,\"n\",null]", "invalid type: integer `1`, expected a string at key `id`"},
      {"[\"1\",\"n\",null]", "invalid type: sequence, expected struct Person", false, false},
      {"\"x\"", "invalid type: string \"x\", expected struct Person"},
      {"null", "invalid type: null, expected struct Person"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    auto p = read_person(*v, person_spec(c.refuse_unknown, c.accept_array));
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_EQ(p.error(), c.error) << c.text;
  }
}

TEST(StrictJsonRecord, TellsMissingKeyFromNull) {
  auto with_null =
      read_person(*json::parse("{\"id\":\"1\",\"name\":\"n\",\"phone\":null}"), person_spec());
  auto without = read_person(*json::parse("{\"id\":\"1\",\"name\":\"n\"}"), person_spec());
  ASSERT_TRUE(with_null.ok() && without.ok());
  // given[2] is true for an explicit null phone and false when the key is absent, while phone is
  // empty either way.
  EXPECT_TRUE(with_null->given[2]);
  EXPECT_FALSE(without->given[2]);
  EXPECT_FALSE(with_null->phone.has_value());
}

TEST(StrictJsonRecord, NestedErrorsNameThePath) {
  struct Case {
    const char* text;
    std::string error;
  };
  // Keys of nested records join with a dot, and the nested record's own errors get its key
  // appended.
  const Case cases[] = {
      {"{\"user\":{\"id\":5,\"name\":\"n\"},\"token\":\"t\"}",
       "invalid type: integer `5`, expected a string at key `user.id`"},
      {"{\"user\":{\"name\":\"n\"},\"token\":\"t\"}", "missing field `id` at key `user`"},
      {"[[\"1\"],\"t\"]", "invalid length 1, expected struct Person with 5 elements at key `user`"},
      {"{\"user\":{\"id\":\"1\",\"name\":\"n\"}}", "missing field `token`"},
      {"[{\"id\":\"1\",\"name\":\"n\"}]",
       "invalid length 1, expected struct Session with 2 elements"},
  };
  for (const auto& c : cases) {
    auto s = read_session(*json::parse(c.text));
    ASSERT_FALSE(s.ok()) << c.text;
    EXPECT_EQ(s.error(), c.error) << c.text;
  }
  auto ok = read_session(*json::parse("[[\"1\",\"n\",null],\"t\"]"));
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->token, "t");
  EXPECT_EQ(ok->user.id, "1");
}

TEST(StrictJsonRecord, RefusesARepeatedFieldAndSkipsARepeatedUnknownKey) {
  struct Case {
    const char* text;
    std::string error;  // empty: reads
    bool session = false;
  };
  // Parsing keeps repeated keys, so the record reader sees them. A repeated field is refused, even
  // through its alias, while a repeated unknown key and the duplicates inside its value are
  // skipped.
  const Case cases[] = {
      {"{\"id\":\"1\",\"name\":\"n\",\"x\":1,\"x\":{\"y\":1,\"y\":2}}", ""},
      {"{\"id\":\"1\",\"name\":\"n\",\"id\":\"2\"}", "duplicate field `id`"},
      {"{\"_id\":\"1\",\"name\":\"n\",\"_id\":\"2\"}", "duplicate field `id`"},
      {"{\"user\":{\"id\":\"1\",\"name\":\"n\",\"name\":\"m\"},\"token\":\"t\"}",
       "duplicate field `name` at key `user`", true},
      {"{\"user\":[\"1\",\"n\",null],\"token\":\"t\",\"token\":\"u\"}", "duplicate field `token`",
       true},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text, {.keep_repeated_keys = true});
    ASSERT_TRUE(v.ok()) << c.text;
    // Success maps to an empty string, which matches the empty expectation.
    auto error_of = [](const auto& r) { return r.ok() ? std::string() : r.error(); };
    const std::string error =
        c.session ? error_of(read_session(*v)) : error_of(read_person(*v, person_spec()));
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(StrictJsonRecord, PassesFieldErrorsUnchangedWhenAsked) {
  json::RecordSpec spec = person_spec();
  // Field errors then come back without the key, though an index inside an array value is still
  // named.
  spec.name_key_in_errors = false;
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"{\"id\":5,\"name\":\"n\"}", "invalid type: integer `5`, expected a string"},
      {"[\"1\",\"n\",null,[1]]", "invalid type: integer `1`, expected a string at index 0"},
      // Errors of the record itself read as before.
      {"{\"id\":\"1\"}", "missing field `name`"},
      {"[\"1\"]", "invalid length 1, expected struct Person with 5 elements"},
  };
  for (const auto& c : cases) {
    auto p = read_person(*json::parse(c.text), spec);
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_EQ(p.error(), c.error) << c.text;
  }
}

// Command arguments arrive already parsed, as the bridge's JSON type.
TEST(StrictJsonRecord, ReadsAValueParsedElsewhere) {
  platform::Json args = {{"name", "n"}, {"id", "1"}, {"active", false}};
  // A platform::Json converts to Value, and its keys may come in any order.
  auto p = read_person(Value(args), person_spec());
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->id, "1");
  EXPECT_FALSE(p->active);
}

}  // namespace
