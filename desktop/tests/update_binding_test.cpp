/*
 * Tests the update binding: strict semantic-version parsing, printing and ordering; checking a
 * minisign-format release signature against the offered version and the installer bytes; and the
 * comparator that decides whether a release is offered. The comparator joins three checks: version
 * order, the release-control document's blocked, minimum and rollout rules, and the signature of
 * every platform entry. A signature refusal is recorded as text in a shared ControlState; a
 * refusal by the document's rules records nothing. Signed wraps a fixture key pair that signs the
 * fixed installer bytes. edited and replace_all alter a decoded signature file and wrap it again,
 * so each parsing stage can be reached. v throws on text it cannot parse, so a bad version in the
 * test data fails the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/src/common/base64.h"
#include "desktop/src/update_binding/comparator.h"
#include "desktop/src/update_binding/release_signature.h"
#include "desktop/src/update_binding/semver.h"
#include "desktop/tests/support/minisign_fixture.h"

namespace movark::update_binding {
namespace {

using release_control::ControlState;
using release_control::ReleaseControl;
using testing::MinisignKeyPair;
using testing::SignatureKind;

// Throwing keeps a typo in a case's version from turning into a silent default value.
SemVer v(const std::string& text) {
  auto parsed = parse_semver(text);
  if (!parsed) throw std::runtime_error(text + ": " + parsed.error());
  return *parsed;
}

// ---- semantic versions ---------------------------------------------------

TEST(SemVer, reads_strict_versions_and_describes_the_first_fault) {
  // Each valid case must print back exactly as given, pre-release and build parts included. Build
  // identifiers may have leading zeros, but the core and numeric pre-release identifiers may not.
  // A major of 18446744073709551615 is accepted and one more is refused with the overflow text.
  // Each error names the first fault and where parsing stood.
  struct Case {
    std::string text;
    std::string error;  // empty: valid, and written back unchanged
  } cases[] = {
      {"1.0.21", ""},
      {"0.0.0", ""},
      {"1.0.22-beta.1", ""},
      {"1.0.22-0.3.7", ""},
      {"1.0.22-x-y.--", ""},
      {"1.0.22+build.5", ""},
      {"1.0.22+001", ""},  // build identifiers may have leading zeros
      {"1.0.22-rc.1+exp.sha.5114f85", ""},
      {"18446744073709551615.0.0", ""},
      {"", "empty string, expected a semver version"},
      {"v1.0.22", "unexpected character 'v' while parsing major version number"},
      {"1.0", "unexpected end of input while parsing minor version number"},
      {"1.0.", "unexpected end of input while parsing patch version number"},
      {"01.0.0", "invalid leading zero in major version number"},
      {"1.0.22 ", "unexpected character ' ' after patch version number"},
      {" 1.0.22", "unexpected character ' ' while parsing major version number"},
      {"1.0.22-", "empty identifier segment in pre-release identifier"},
      {"1.0.22-a..b", "empty identifier segment in pre-release identifier"},
      {"1.0.22-01", "invalid leading zero in pre-release identifier"},
      {"1.0.22+", "empty identifier segment in build metadata"},
      {"1.0.22+a_b", "unexpected character '_' in build metadata"},
      {"1.0.22.1", "unexpected character '.' after patch version number"},
      {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semver(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
      EXPECT_EQ(to_string(*parsed), c.text);
    } else {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
  }
}

// Every pair is compared, and the expected result is the order of the two indexes, so the list
// must rise strictly. Build metadata settles ties last: "1.0.0" < "+1" < "+01" < "+2" < "+a" <
// "+a.1". Equality holds only for the same index, so "+1" and "+01" are unequal.
TEST(SemVer, orders_by_core_then_pre_release_then_build_as_the_last_tie_break) {
  // Each version ranks strictly above the one before it.
  const std::vector<std::string> ascending = {
      "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",    "1.0.0-beta.2",  "1.0.0-beta.11",
      "1.0.0-rc.1",    "1.0.0",         "1.0.0+1",
      "1.0.0+01",      "1.0.0+2",       "1.0.0+a",
      "1.0.0+a.1",     "1.0.21-beta.1", "1.0.21",
      "1.0.21+hotfix", "1.0.22-beta.1", "1.0.22",
      "1.2.0",         "1.10.0",        "2.0.0",
  };
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const auto order = v(ascending[i]) <=> v(ascending[j]);
      EXPECT_EQ(order, i <=> j) << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(v(ascending[i]) == v(ascending[j]), i == j);
    }
}

// compare_precedence ignores build metadata, so "1.0.21+hotfix" ties with "1.0.21". is_newer
// follows precedence, so a release that differs only in build is never newer.
TEST(SemVer, precedence_ignores_build_metadata) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering precedence;
    bool newer;  // a is newer than b
  } cases[] = {
      {"1.0.21+hotfix", "1.0.21", std::strong_ordering::equal, false},
      {"1.0.21", "1.0.21+hotfix", std::strong_ordering::equal, false},
      {"1.0.22+b", "1.0.22+a", std::strong_ordering::equal, false},
      {"1.0.22", "1.0.21+zzz", std::strong_ordering::greater, true},
      {"1.0.22-beta.1", "1.0.21", std::strong_ordering::greater, true},
      {"1.0.21-beta.1", "1.0.21", std::strong_ordering::less, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_precedence(v(c.a), v(c.b)), c.precedence) << c.a << " vs " << c.b;
    EXPECT_EQ(is_newer(v(c.a), v(c.b)), c.newer) << c.a << " vs " << c.b;
  }
}

// ---- release signatures --------------------------------------------------

const std::string kInstaller = "installer bytes of 1.0.22\n";

// sign defaults to a prehashed signature over kInstaller. sign_for puts the file name in the
// trusted comment as a tab-separated field after a timestamp field.
struct Signed {
  MinisignKeyPair keys;
  std::string sign(const std::string& comment, SignatureKind kind = SignatureKind::Prehashed,
                   const std::string& bytes = kInstaller) const {
    return keys.sign(bytes, kind, comment);
  }
  std::string sign_for(const std::string& file_name) const {
    return sign("timestamp:1700000000\tfile:" + file_name);
  }
  std::string key() const { return keys.public_key_text(); }
};

// The signature file with `edit` applied, wrapped again.
std::string edited(const std::string& signature_text,
                   const std::function<std::string(std::string)>& edit) {
  // The outer base64 wrapping is decoded, edited and encoded again. The decode result is
  // dereferenced without a check, so the input must decode.
  return common::encode_base64(edit(*common::decode_base64(signature_text)));
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the search text
  // (such as "\r\n" for "\n") is not matched again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The signed name must hold the exact version, build metadata included, between underscores, then
// at least one more segment and a "-setup.exe" ending matched without regard to case. An empty
// segment before "-setup.exe" passes, and extra segments such as "_en" pass too. A missing
// segment, a "v" prefix, another extension or nothing after the last underscore is refused as not
// an installer.
TEST(ReleaseSignature, accepts_an_installer_of_exactly_the_offered_version) {
  Signed s;
  struct Case {
    std::string file;
    std::string release;
    std::string error;  // empty: accepted
  } cases[] = {
      {"Movark_1.0.22_x64-setup.exe", "1.0.22", ""},
      {"Movark_1.0.22_x64-SETUP.EXE", "1.0.22", ""},
      {"A_1.0.22_x64_en-setup.exe", "1.0.22", ""},
      {"Movark_1.0.22-beta.1_x64-setup.exe", "1.0.22-beta.1", ""},
      {"Movark_1.0.22_x64-setup.exe", "1.0.23", "latest.json 1.0.23 diyor, imzalı kurulum 1.0.22"},
      {"Movark_1.0.22_x64-setup.exe", "1.0.22+build5",
       "latest.json 1.0.22+build5 diyor, imzalı kurulum 1.0.22"},
      {"Movark_1.0.22-setup.exe", "1.0.22",
       "imzalı dosya bir kurulum değil: Movark_1.0.22-setup.exe"},
      {"Movark_v1.0.22_x64-setup.exe", "1.0.22",
       "imzalı dosya bir kurulum değil: Movark_v1.0.22_x64-setup.exe"},
      {"Movark_1.0.22_x64.msi", "1.0.22", "imzalı dosya bir kurulum değil: Movark_1.0.22_x64.msi"},
      {"Movark_1.0.22_-setup.exe", "1.0.22", ""},
      {"Movark_1.0.22_", "1.0.22", "imzalı dosya bir kurulum değil: Movark_1.0.22_"},
  };
  for (const auto& c : cases) {
    auto result = verify_release_signature(v(c.release), s.sign_for(c.file), s.key());
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.file << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.file;
      EXPECT_EQ(result.error(), c.error) << c.file;
    }
  }
}

// The fields are split on tabs, and the first one starting with the lowercase "file:" is used: a
// later file field is ignored, and an empty first one means no name. The name is not trimmed, so a
// leading space is still accepted while a trailing space breaks the ending.
TEST(ReleaseSignature, finds_the_file_field_by_its_exact_prefix) {
  Signed s;
  struct Case {
    std::string comment;
    std::string error;
  } cases[] = {
      {"other field\tfile:Movark_1.0.22_x64-setup.exe", ""},
      {"file:Movark_1.0.22_x64-setup.exe\tfile:Movark_1.0.1_x64-setup.exe", ""},
      {"FILE:Movark_1.0.22_x64-setup.exe", "imzada dosya adı yok"},
      {"a\tfile:\tfile:Movark_1.0.22_x64-setup.exe", "imzada dosya adı yok"},
      {"timestamp:1", "imzada dosya adı yok"},
      // The name is taken untrimmed.
      {"file: Movark_1.0.22_x64-setup.exe", ""},
      {"file:Movark_1.0.22_x64-setup.exe ",
       "imzalı dosya bir kurulum değil: Movark_1.0.22_x64-setup.exe "},
  };
  for (const auto& c : cases) {
    auto result = verify_release_signature(v("1.0.22"), s.sign(c.comment), s.key());
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.comment << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.comment;
      EXPECT_EQ(result.error(), c.error) << c.comment;
    }
  }
}

TEST(ReleaseSignature, refuses_malformed_foreign_or_tampered_signatures_with_their_texts) {
  Signed s;
  MinisignKeyPair other;
  const std::string good = s.sign_for("Movark_1.0.22_x64-setup.exe");
  const std::string file = *common::decode_base64(good);
  // lines_of(n) keeps the first n lines of the decoded file, each with its newline, to build
  // truncated signatures.
  auto lines_of = [&](std::size_t n) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) at = file.find('\n', at) + 1;
    return file.substr(0, at);
  };
  struct Case {
    std::string name;
    std::string signature;
    std::string key;
    std::string error;
  } cases[] = {
      {"crlf lines", edited(good, [](std::string f) { return replace_all(f, "\n", "\r\n"); }),
       s.key(), ""},
      {"legacy Ed", s.sign("file:Movark_1.0.22_x64-setup.exe", SignatureKind::Legacy), s.key(), ""},
      {"surrounding blanks", "  " + good + "\n", s.key(), ""},
      {"not base64", "@@@@", s.key(), "base64 çözülemedi: Invalid symbol 64, offset 0."},
      {"not utf8", common::encode_base64("\xff\xfe"), s.key(), "utf8 değil"},
      {"empty", "", s.key(), "imza boş"},
      {"one line", common::encode_base64("untrusted comment: x\n"), s.key(), "imza satırı yok"},
      {"bad signature line", common::encode_base64("c\nnot base64!\ntrusted comment: x\nAAAA\n"),
       s.key(), "base64 çözülemedi: Invalid symbol 32, offset 3."},
      {"two lines", common::encode_base64(lines_of(2)), s.key(), "trusted comment yok"},
      {"no blank after colon",
       edited(
           good,
           [](std::string f) { return replace_all(f, "trusted comment: ", "trusted comment:"); }),
       s.key(), "trusted comment yok"},
      {"three lines", common::encode_base64(lines_of(3)), s.key(), "global imza yok"},
      {"short signature",
       common::encode_base64("c\nRWQ=\ntrusted comment: x\n" +
                             common::encode_base64(std::string(64, 'g')) + "\n"),
       s.key(), "imza biçimi tanınmıyor"},
      {"no key", good, "", "pubkey satırı yok"},
      {"key of one line", good, common::encode_base64("untrusted comment\n"), "pubkey satırı yok"},
      {"key of wrong length", good, common::encode_base64("c\nRWQ=\n"), "pubkey biçimi tanınmıyor"},
      {"other key", good, other.public_key_text(), "imza başka bir anahtara ait"},
      {"comment changed",
       edited(good,
              [](std::string f) {
                // Only the trusted comment changes here, so the key matches but the global
                // signature over the comment no longer does.
                return replace_all(f, "timestamp:1700000000", "timestamp:1700000001");
              }),
       s.key(), "trusted comment imzası geçersiz"},
  };
  for (const auto& c : cases) {
    auto result = verify_release_signature(v("1.0.22"), c.signature, c.key);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
}

// For both algorithms, a single flipped bit or one appended byte makes the installer fail against
// the signature. An empty key is refused with the key error.
TEST(ReleaseSignature, installer_bytes_must_match_the_signature_in_either_algorithm) {
  Signed s;
  for (auto kind : {SignatureKind::Prehashed, SignatureKind::Legacy}) {
    const std::string sig = s.sign("file:Movark_1.0.22_x64-setup.exe", kind);
    EXPECT_TRUE(verify_installer_bytes(kInstaller, sig, s.key()));
    std::string flipped = kInstaller;
    flipped[3] ^= 1;
    auto refused = verify_installer_bytes(flipped, sig, s.key());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the downloaded installer does not match its release signature");
    EXPECT_FALSE(verify_installer_bytes(kInstaller + "x", sig, s.key()));
    EXPECT_EQ(verify_installer_bytes(kInstaller, sig, "").error(), "pubkey satırı yok");
  }
}

// ---- comparator ----------------------------------------------------------

ReleaseControl document(std::vector<std::string> blocked, std::optional<std::string> min,
                        uint8_t rollout) {
  // Builds a schema-1 control document. rolloutPercent is a uint8_t, so 200 fits, and the rollout
  // cases show it acts as 100.
  ReleaseControl d;
  d.schema = 1;
  d.blockedVersions = std::move(blocked);
  d.minVersion = std::move(min);
  d.rolloutPercent = rollout;
  return d;
}

// Without a document, only a release of strictly higher precedence is offered. A blocked release
// is refused even when it is the minimum. When the running version is blocked, a release is
// offered even if older and outside the rollout, but not the same version. A minimum above the
// running version that the release reaches is offered despite bucket 95 against 10%. Otherwise the
// bucket must be below the percent: 29 of 30 passes, 30 and 0% do not. Blocked entries and the
// minimum are trimmed before parsing.
TEST(Comparator, applies_blocked_minimum_and_rollout_rules_in_order) {
  struct Case {
    const char* name;
    std::optional<ReleaseControl> doc;
    uint8_t bucket;
    const char* current;
    const char* release;
    bool offered;
  } cases[] = {
      {"no document, newer", std::nullopt, 0, "1.0.21", "1.0.22", true},
      {"no document, same", std::nullopt, 0, "1.0.21", "1.0.21", false},
      {"no document, older", std::nullopt, 0, "1.0.21", "1.0.20", false},
      {"no document, pre-release of next", std::nullopt, 0, "1.0.21", "1.0.22-beta.1", true},
      {"no document, pre-release of same", std::nullopt, 0, "1.0.21", "1.0.21-beta.1", false},
      {"no document, build metadata only", std::nullopt, 0, "1.0.21", "1.0.21+hotfix", false},
      {"no document, running has build", std::nullopt, 0, "1.0.21+hotfix", "1.0.21", false},
      {"release blocked", document({"1.0.22"}, std::nullopt, 100), 0, "1.0.21", "1.0.22", false},
      {"release blocked with blanks", document({"  1.0.22\t"}, std::nullopt, 100), 0, "1.0.21",
       "1.0.22", false},
      {"release blocked beats minimum", document({"1.0.22"}, "1.0.22", 100), 0, "1.0.21", "1.0.22",
       false},
      {"running blocked, older offered", document({"1.0.21"}, std::nullopt, 0), 99, "1.0.21",
       "1.0.20", true},
      {"running blocked, same refused", document({"1.0.21"}, std::nullopt, 100), 0, "1.0.21",
       "1.0.21", false},
      {"minimum reached by release", document({}, "1.0.22", 10), 95, "1.0.21", "1.0.22", true},
      {"minimum with blanks", document({}, " 1.0.22 ", 10), 95, "1.0.21", "1.0.22", true},
      {"minimum not reached", document({}, "1.0.22", 10), 95, "1.0.21", "1.0.21", false},
      {"minimum not a version", document({}, "latest", 10), 95, "1.0.21", "1.0.22", false},
      {"minimum already met", document({}, "1.0.20", 10), 95, "1.0.21", "1.0.22", false},
      {"minimum build metadata ignored", document({}, "1.0.21+x", 0), 0, "1.0.21", "1.0.21+x",
       false},
      {"rollout inside", document({}, std::nullopt, 30), 29, "1.0.21", "1.0.22", true},
      {"rollout edge", document({}, std::nullopt, 30), 30, "1.0.21", "1.0.22", false},
      {"rollout zero", document({}, std::nullopt, 0), 0, "1.0.21", "1.0.22", false},
      {"rollout 200 is 100", document({}, std::nullopt, 200), 99, "1.0.21", "1.0.22", true},
      {"rollout, not newer", document({}, std::nullopt, 100), 0, "1.0.21", "1.0.21+hotfix", false},
  };
  for (const auto& c : cases) {
    // A null document pointer stands for no document.
    EXPECT_EQ(release_allowed(v(c.current), v(c.release), c.doc ? &*c.doc : nullptr, c.bucket),
              c.offered)
        << c.name;
  }
}

// Each call that refuses a signature stores its error text in updater_error, replacing any earlier
// text. Every platform entry is checked, and an empty entry list is refused as unsigned. Once the
// signatures pass, the document in state->control and state->install_bucket decide, and their
// refusals leave updater_error unset.
TEST(Comparator, records_the_first_signature_refusal_and_decides_nothing_else) {
  Signed s;
  auto state = std::make_shared<ControlState>();
  const std::string good = s.sign_for("Movark_1.0.22_x64-setup.exe");
  const std::string msi = s.sign_for("Movark_1.0.22_x64.msi");
  using Entries = std::vector<std::pair<std::string, std::string>>;

  ReleaseCandidate single{v("1.0.22"), good};
  EXPECT_TRUE(release_version_comparator(v("1.0.21"), single, s.key(), *state));
  EXPECT_FALSE(state->updater_error);

  // A release can carry one signature or a list of platform and signature pairs; the list form
  // passes only if every signature does.
  ReleaseCandidate map{v("1.0.22"), Entries{{"linux-x86_64", good}, {"windows-x86_64", good}}};
  EXPECT_TRUE(release_version_comparator(v("1.0.21"), map, s.key(), *state));

  // Every platform entry is checked, not only this computer's.
  ReleaseCandidate foreign{v("1.0.22"), Entries{{"linux-x86_64", good}, {"other", msi}}};
  EXPECT_FALSE(release_version_comparator(v("1.0.21"), foreign, s.key(), *state));
  EXPECT_EQ(state->updater_error, "imzalı dosya bir kurulum değil: Movark_1.0.22_x64.msi");

  ReleaseCandidate none{v("1.0.22"), Entries{}};
  EXPECT_FALSE(release_version_comparator(v("1.0.21"), none, s.key(), *state));
  EXPECT_EQ(state->updater_error, "sürümde imza yok");  // the later text replaces the earlier

  // The error is cleared first, so the key error seen next comes from this call alone.
  state->updater_error.reset();
  EXPECT_FALSE(release_version_comparator(v("1.0.21"), single, "", *state));
  EXPECT_EQ(state->updater_error, "pubkey satırı yok");

  // A refusal by the document's rules records nothing.
  state->updater_error.reset();
  state->control = std::make_shared<const ReleaseControl>(document({"1.0.22"}, std::nullopt, 100));
  EXPECT_FALSE(release_version_comparator(v("1.0.21"), single, s.key(), *state));
  EXPECT_FALSE(state->updater_error);
  state->control = std::make_shared<const ReleaseControl>(document({}, std::nullopt, 30));
  state->install_bucket = 29;
  EXPECT_TRUE(release_version_comparator(v("1.0.21"), single, s.key(), *state));
  state->install_bucket = 30;
  EXPECT_FALSE(release_version_comparator(v("1.0.21"), single, s.key(), *state));
}

TEST(Comparator, the_updater_hook_reads_both_versions_and_fails_the_check_on_a_bad_one) {
  Signed s;
  auto state = std::make_shared<ControlState>();
  // The hook parses both version strings itself. A value means the check ran and holds its
  // decision; an error means a version did not parse, and it carries the parser's text.
  auto hook = make_updater_comparator(s.key(), state);
  platform::plugins::Release release{
      "1.0.22", platform::plugins::ReleaseEntry{"https://x/i", s.sign_for("M_1.0.22_x-setup.exe")}};
  auto offered = hook("1.0.21", release);
  ASSERT_TRUE(offered);
  EXPECT_TRUE(*offered);
  release.version = "v1.0.22";
  auto bad = hook("1.0.21", release);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "unexpected character 'v' while parsing major version number");
}

}  // namespace
}  // namespace movark::update_binding
