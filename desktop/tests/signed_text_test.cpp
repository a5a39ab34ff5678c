/*
 * Exercises the strict base64 and UTF-8 helpers, the reading of updater.pubkey from configuration,
 * and verify_signed_text against keys and signatures made by a minisign fixture. The signature
 * tests share two suite-wide key pairs created once in SetUpTestSuite. Each signature is made with
 * keys_ or other_keys_ and checked against the public key text of keys_. split_lines, join_lines
 * and edit_inner rebuild a signature or key file after changing one decoded line, so each refusal
 * case differs from a valid file in one known way. The refusal table pins the exact error text,
 * which shows the stage that reports each fault first.
 */
#include "desktop/src/ui_patch/signed_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "desktop/src/common/base64.h"
#include "desktop/src/common/utf8.h"
#include "desktop/tests/support/minisign_fixture.h"

namespace movark {
namespace {

using common::decode_base64;
using common::encode_base64;
using testing::MinisignKeyPair;
using testing::SignatureKind;
using ui_patch::verify_signed_text;

// ---- strict base64 -------------------------------------------------------

struct Base64Case {
  std::string input;
  std::string expected;  // decoded bytes, or the error text when `error`
  bool error;
};

// Each case pins either the decoded bytes or the exact first error. Symbol checks run before the
// length check: "TWFu\n" has five symbols yet reports the line feed. A length of 1 mod 4 reports
// the length, while 2 or 3 mod 4 reports padding. An '=' anywhere except the last one or two
// places of the final four-symbol group is a symbol error.
TEST(Base64, decodes_canonical_text_and_names_the_first_fault) {
  // For "TR==" the single decoded byte uses 8 of the 12 bits in two symbols. 'R' is index 17,
  // binary 010001, so its four spare low bits are not zero and it is refused. "TWF=" fails the
  // same way: 'F' is index 5, binary 000101, and its two spare low bits are not zero.
  const std::vector<Base64Case> cases = {
      {"", "", false},
      {"TWFu", "Man", false},
      {"TWE=", "Ma", false},
      {"TQ==", "M", false},
      {"TWFuTWFu", "ManMan", false},
      {"TWFu\n", "Invalid symbol 10, offset 4.", true},  // trailing line feed
      {"TW\nFu", "Invalid symbol 10, offset 2.", true},
      {"TW\nF\n", "Invalid symbol 10, offset 4.", true},  // a bad last symbol is reported first
      {"TW-u", "Invalid symbol 45, offset 2.", true},     // URL-safe alphabet refused
      {"TWF u", "Invalid symbol 32, offset 3.", true},
      {"T", "Invalid input length: 1", true},
      {"TWFuT", "Invalid input length: 5", true},
      {"TWE", "Invalid padding", true},
      {"TQ", "Invalid padding", true},
      {"TQ=", "Invalid padding", true},
      {"=", "Invalid symbol 61, offset 0.", true},
      {"T=Q=", "Invalid symbol 61, offset 1.", true},
      {"TQ=A", "Invalid symbol 61, offset 2.", true},
      {"TQ===", "Invalid symbol 61, offset 2.", true},
      {"TWFu====", "Invalid symbol 61, offset 4.", true},
      {"TW=uTWFu", "Invalid symbol 61, offset 2.", true},
      {"TR==", "Invalid last symbol 82, offset 1.", true},  // spare bits set
      {"TWF=", "Invalid last symbol 70, offset 2.", true},
  };
  for (const auto& c : cases) {
    auto got = decode_base64(c.input);
    // The cases have no names of their own, so the trace puts the input into any failure message
    // below.
    SCOPED_TRACE("input: " + c.input);
    if (c.error) {
      // On an unexpected success the decoded value is printed to show what was accepted.
      ASSERT_FALSE(got.ok()) << "decoded to " << got.value();
      EXPECT_EQ(got.error(), c.expected);
    } else {
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(got.value(), c.expected);
    }
  }
}

// A fixed seed gives the same pseudo-random bytes on every run. The lengths 0 to 199 cover each
// remainder of length mod 3, and so each padding form.
TEST(Base64, round_trips_every_length_and_byte) {
  std::mt19937 rng(7);
  for (std::size_t len = 0; len < 200; ++len) {
    std::string bytes(len, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    std::string text = encode_base64(bytes);
    // Padded output has four symbols per started group of three bytes: for len 4, (4 + 2) / 3 * 4
    // = 8.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    auto back = decode_base64(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), bytes);
  }
}

// ---- UTF-8 ---------------------------------------------------------------

TEST(Utf8, accepts_well_formed_text_and_describes_bad_sequences) {
  // An empty expected text means the input must be accepted. Overlong forms, surrogates and code
  // points above U+10FFFF are reported as a 1-byte invalid sequence at the lead byte. A lead byte
  // followed by a non-continuation byte reports the length of its valid prefix, e.g. 2 for
  // "\xE2\x82A". A sequence cut short by the end of input gets the separate "incomplete" message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", ""},
      {"\xC5\x9F\xC4\xB1 \xE2\x80\x94 \xF0\x9F\x98\x80", ""},  // ş ı — 😀
      {"a\xFF", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
      {"ok\xE2\x82"
       "A",
       "invalid utf-8 sequence of 2 bytes from index 2"},
      {"\xF0\x9F\x98"
       "A",
       "invalid utf-8 sequence of 3 bytes from index 0"},
      {"a\xC3", "incomplete utf-8 byte sequence from index 1"},
      {"ab\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [input, error] : cases) {
    auto got = common::validate_utf8(input);
    if (error.empty()) {
      EXPECT_TRUE(got.ok()) << got.error();
    } else {
      // A wrongly accepted input stops the test here, because got.error() is only meaningful on
      // failure.
      ASSERT_FALSE(got.ok()) << "accepted case for: " << error;
      EXPECT_EQ(got.error(), error);
    }
  }
}

// Only leading and trailing Unicode white space is removed, so the inner blank of "abc def" stays.
// A byte that is not valid UTF-8, such as 0xFF, is kept and does not cause a failure. Zero-width
// space is not treated as space.
TEST(Utf8, trims_unicode_white_space_only_at_the_ends) {
  EXPECT_EQ(common::trim_unicode_space(" \t\r\n\v\f abc def \xC2\xA0\xE3\x80\x80\xE2\x80\xA8"),
            "abc def");
  EXPECT_EQ(common::trim_unicode_space("\xC2\x85x\xE2\x80\x89"), "x");  // NEL, thin space
  EXPECT_EQ(common::trim_unicode_space("   "), "");
  EXPECT_EQ(common::trim_unicode_space(" \xFF "), "\xFF");
  EXPECT_EQ(common::trim_unicode_space("\xE2\x80\x8B"
                                       "x"),
            "\xE2\x80\x8B"
            "x");  // ZWSP is not space
}

// ---- the configured key ----------------------------------------------------

TEST(UpdaterPubkey, reads_only_a_text_under_updater_pubkey) {
  using platform::Json;
  // Only a JSON string at updater.pubkey counts. An empty string is still returned as a value,
  // distinct from std::nullopt.
  EXPECT_EQ(ui_patch::updater_pubkey(Json::parse(R"({"updater":{"pubkey":"abc"}})")), "abc");
  EXPECT_EQ(ui_patch::updater_pubkey(Json::parse(R"({"updater":{"pubkey":""}})")), "");
  // None of these has a string at updater.pubkey: a wrong type, null, a missing member, a
  // non-object updater or a non-object root. Each must give std::nullopt rather than an empty
  // text.
  for (const char* none :
       {R"({"updater":{"pubkey":5}})", R"({"updater":{"pubkey":null}})", R"({"updater":{}})",
        R"({"updater":"abc"})", R"({"updater":["pubkey"]})", R"({})", "null", R"(["updater"])"}) {
    EXPECT_EQ(ui_patch::updater_pubkey(Json::parse(none)), std::nullopt) << none;
  }
}

// ---- verification against signatures made by minisign ---------------------

std::vector<std::string> split_lines(const std::string& text) {
  // Splits at '\n' only, so a '\r' stays at the end of its line. A final line feed adds no
  // trailing empty entry, but a leading line feed or an inner blank line does give an empty entry.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Every line is ended with `end`, the last one included. Joining split_lines output of a file that
// ends in a line feed therefore reproduces that file.
std::string join_lines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

// Decodes line `index` of a minisign file, lets `edit` change the bytes, re-encodes.
template <class Edit>
std::string edit_inner(const std::string& file, std::size_t index, Edit edit) {
  auto lines = split_lines(file);
  // lines.at throws std::out_of_range when the file has fewer than index + 1 lines, and .value()
  // assumes the line decodes.
  std::string bytes = decode_base64(lines.at(index)).value();
  edit(bytes);
  lines[index] = encode_base64(bytes);
  return join_lines(lines);
}

// The key pairs are static, so they are generated once for the whole suite and shared by all its
// tests rather than made again per test.
class SignedText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = std::make_unique<MinisignKeyPair>();
    other_keys_ = std::make_unique<MinisignKeyPair>();
  }
  static void TearDownTestSuite() {
    keys_.reset();
    other_keys_.reset();
  }
  // Public key text of keys_, the key that every verification in these tests is checked against.
  static std::string pubkey() { return keys_->public_key_text(); }

  static inline std::unique_ptr<MinisignKeyPair> keys_;
  static inline std::unique_ptr<MinisignKeyPair> other_keys_;
  // The document ends in a line feed; the refusal cases that add or remove a trailing line feed
  // rely on that final byte.
  const std::string doc_ = "{\"schema\":1,\"generatedAt\":\"2025-03-01T10:00:00Z\"}\n";
};

TEST_F(SignedText, minisign_writes_the_key_and_signature_layout_the_reader_expects) {
  // The text is 152 characters, and the decoded key line is 42 bytes: 2 of algorithm, 8 of key id
  // and 32 of key.
  EXPECT_EQ(pubkey().size(), 152u);
  EXPECT_EQ(decode_base64(split_lines(keys_->public_key_file()).at(1)).value().size(), 42u);
  // A signature file has four lines. Its decoded second line starts with "ED" for the default
  // prehashed kind and "Ed" for legacy.
  auto lines = split_lines(keys_->sign_file(doc_));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(decode_base64(lines[1]).value().substr(0, 2), "ED");
  EXPECT_EQ(decode_base64(split_lines(keys_->sign_file(doc_, SignatureKind::Legacy))[1])
                .value()
                .substr(0, 2),
            "Ed");
}

TEST_F(SignedText, accepts_both_signature_kinds_and_any_trusted_comment) {
  // The explicit length 11 keeps the leading NUL byte; building from the literal alone would stop
  // at it.
  const std::string binary("\x00\xFF\x80 bytes\r\n", 11);
  struct Case {
    std::string name;
    std::string document;
    SignatureKind kind;
    std::optional<std::string> comment;
  };
  // A std::nullopt comment leaves the trusted comment to the signing tool. The other cases set
  // their own, including tabs and non-ASCII UTF-8, to show its content does not affect acceptance.
  const std::vector<Case> cases = {
      {"prehashed, tool's comment", doc_, SignatureKind::Prehashed, std::nullopt},
      {"legacy, tool's comment", doc_, SignatureKind::Legacy, std::nullopt},
      {"prehashed, Turkish comment", doc_, SignatureKind::Prehashed,
       "sürüm 1.0.22\tfile:Movark_1.0.22_x64-setup.exe — çalışır ĞÜŞİÖÇ"},
      {"legacy, Turkish comment", doc_, SignatureKind::Legacy, "güncelleme ışığı"},
      {"empty document", "", SignatureKind::Prehashed, std::nullopt},
      {"empty document, legacy", "", SignatureKind::Legacy, std::nullopt},
      {"binary document", binary, SignatureKind::Prehashed, "x"},
      {"binary document, legacy", binary, SignatureKind::Legacy, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // sign returns the signature already in the encoded form that verify_signed_text takes;
    // results of sign_file are encoded by the tests themselves.
    std::string sig = keys_->sign(c.document, c.kind, c.comment);
    auto got = verify_signed_text(c.document, sig, pubkey());
    EXPECT_TRUE(got.ok()) << got.error();
  }
}

TEST_F(SignedText, trims_the_wrapped_texts_and_reads_carriage_returns_and_trailing_lines) {
  // The whole file is encoded, so the outer text is the base64 of the multi-line minisign file.
  // The variants change either the surroundings of that outer text or the line breaks of the inner
  // file.
  const std::string file = keys_->sign_file(doc_);
  const std::string sig = encode_base64(file);
  // Blanks, including Unicode spaces, are trimmed from the outer signature text, and from the key,
  // which is passed with blanks in the call below. Inside the file, CRLF line ends, a missing
  // final line feed and lines after the fourth are all tolerated.
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {"blanks around both texts", "\n \t" + sig + " \r\n"},
      {"no-break spaces around", "\xC2\xA0" + sig + "\xE3\x80\x80"},
      {"CRLF line ends", encode_base64(join_lines(split_lines(file), "\r\n"))},
      {"no line end after the last line", encode_base64(file.substr(0, file.size() - 1))},
      {"lines after the fourth", encode_base64(file + "extra line\nmore\n")},
  };
  for (const auto& [name, text] : accepted) {
    auto got = verify_signed_text(doc_, text, "  " + pubkey() + "\n");
    EXPECT_TRUE(got.ok()) << name << ": " << got.error();
  }
}

TEST_F(SignedText, refuses_each_fault_with_its_own_text) {
  // The trusted comment is "trusted", so the cases near the end can change that exact line.
  const std::string file = keys_->sign_file(doc_, SignatureKind::Prehashed, "trusted");
  const std::string sig = encode_base64(file);
  const std::string legacy = keys_->sign(doc_, SignatureKind::Legacy, "trusted");
  const std::string key_file = keys_->public_key_file();
  const std::string key = pubkey();
  const auto lines = split_lines(file);

  // The other key's signature made to claim our key id: only the arithmetic can catch it.
  const std::string our_id = decode_base64(lines[1]).value().substr(2, 8);
  // Copying our key id into the other key's signature gets past the key id comparison. The refusal
  // must then come from the signature check itself and carry kFailed, not the different-key
  // message.
  const std::string forged = encode_base64(edit_inner(
      other_keys_->sign_file(doc_), 1, [&](std::string& b) { b.replace(2, 8, our_id); }));

  // Each expected text is a stage prefix plus the underlying library message, so the prefix shows
  // which input and stage failed.
  const std::string kParse = "imza ayrıştırılamadı: Invalid encoding in minisign data";
  const std::string kKeyParse = "pubkey ayrıştırılamadı: Invalid encoding in minisign data";
  const std::string kFailed = "imza doğrulanamadı: The signature verification failed";
  const std::string kUnsupported =
      "This signature algorithm is not supported by this implementation";

  // Returns the signature file with line i replaced, encoded as a whole, while the other three
  // lines stay as signed.
  auto with_line = [&](std::size_t i, const std::string& value) {
    auto l = lines;
    l.at(i) = value;
    return encode_base64(join_lines(l));
  };
  // A line feed inside the outer base64 is not trimmed away, so decoding fails at offset 20, where
  // it was inserted.
  std::string sig_with_lf = sig;
  sig_with_lf.insert(20, "\n");

  struct Case {
    std::string name;
    std::string document, signature, key;
    std::string error;
  };
  // Cases follow the reading order: first the key text, then the signature text, then the checks.
  // A key fault is reported even with the signature "!!", which shows the key is decoded first.
  const std::vector<Case> cases = {
      // the key is read first, whatever the signature is
      {"key not base64", doc_, "!!", "not base64!",
       "pubkey base64 çözülemedi: Invalid symbol 32, offset 3."},
      {"key bad padding", doc_, sig, key.substr(0, 151),
       "pubkey base64 çözülemedi: Invalid padding"},
      {"key not utf-8", doc_, sig, encode_base64("\xFF\xFE\n"),
       "pubkey utf8 değil: invalid utf-8 sequence of 1 bytes from index 0"},
      {"key of one line", doc_, sig, encode_base64(split_lines(key_file)[1]), kKeyParse},
      {"key of 41 bytes", doc_, sig,
       encode_base64(edit_inner(key_file, 1, [](std::string& b) { b.pop_back(); })), kKeyParse},
      {"key line with bad base64", doc_, sig,
       encode_base64(split_lines(key_file)[0] + "\n" + split_lines(key_file)[1] + "=\n"),
       kKeyParse},
      {"key algorithm Xd", doc_, sig,
       encode_base64(edit_inner(key_file, 1, [](std::string& b) { b[0] = 'X'; })),
       "pubkey ayrıştırılamadı: " + kUnsupported},
      // the signature text
      {"line feed inside the base64", doc_, sig_with_lf, key,
       "imza base64 çözülemedi: Invalid symbol 10, offset 20."},
      {"signature not utf-8", doc_, encode_base64("comment\n\xE2\x82"), key,
       "imza utf8 değil: incomplete utf-8 byte sequence from index 8"},
      {"three lines", doc_, encode_base64(join_lines({lines[0], lines[1], lines[2]})), key, kParse},
      {"extra line before the signature", doc_, encode_base64("\n" + file), key, kParse},
      {"empty signature file", doc_, "", key, kParse},
      {"signature line not base64", doc_, with_line(1, lines[1] + "!"), key, kParse},
      {"signature of 73 bytes", doc_,
       encode_base64(edit_inner(file, 1, [](std::string& b) { b.pop_back(); })), key, kParse},
      {"trusted comment prefix missing", doc_, with_line(2, "Trusted comment: trusted"), key,
       kParse},
      {"trusted comment without blank", doc_, with_line(2, "trusted comment:trusted"), key, kParse},
      {"global signature of 63 bytes", doc_,
       encode_base64(edit_inner(file, 3, [](std::string& b) { b.pop_back(); })), key, kParse},
      {"algorithm Ex", doc_, encode_base64(edit_inner(file, 1, [](std::string& b) { b[1] = 'x'; })),
       key, "imza ayrıştırılamadı: " + kUnsupported},
      // the checks themselves
      {"made with another key", doc_, other_keys_->sign(doc_), key,
       "imza doğrulanamadı: The signature was created with a different key than the one provided"},
      {"key id of the key changed", doc_, sig,
       encode_base64(edit_inner(key_file, 1, [](std::string& b) { b[2] ^= 1; })),
       "imza doğrulanamadı: The signature was created with a different key than the one provided"},
      {"another key's signature under our key id", doc_, forged, key, kFailed},
      {"document changed in one byte", doc_.substr(0, 3) + "X" + doc_.substr(4), sig, key, kFailed},
      {"trailing line feed added", doc_ + "\n", sig, key, kFailed},
      {"trailing line feed removed", doc_.substr(0, doc_.size() - 1), sig, key, kFailed},
      {"legacy, trailing line feed added", doc_ + "\n", legacy, key, kFailed},
      {"legacy, one byte changed", doc_.substr(0, 3) + "X" + doc_.substr(4), legacy, key, kFailed},
      {"trusted comment changed", doc_, with_line(2, "trusted comment: trusteD"), key, kFailed},
      {"trusted comment grown", doc_, with_line(2, "trusted comment: trusted "), key, kFailed},
      {"global signature changed", doc_,
       encode_base64(edit_inner(file, 3, [](std::string& b) { b[5] ^= 0x40; })), key, kFailed},
      {"prehashed relabelled as legacy", doc_,
       encode_base64(edit_inner(file, 1, [](std::string& b) { b[1] = 'd'; })), key, kFailed},
  };
  // Worked cases: "not base64!" fails at offset 3, its first space (symbol 32). The 151-character
  // key has length 3 mod 4, so it reports padding, not length. "comment\n" is 8 bytes, so the
  // cut-off sequence starts at index 8. Relabelling turns "ED" into "Ed", so a prehashed signature
  // is checked as legacy and fails.
  for (const auto& c : cases) {
    auto got = verify_signed_text(c.document, c.signature, c.key);
    // Each case must fail with exactly its own text, so a fault caught by an earlier stage than
    // intended also fails the test.
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace movark
