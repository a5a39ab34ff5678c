/*
 * Compares platform::url with Node's URL parser, and adds unit tests for what Node's string output
 * cannot show. run_node passes a corpus to a Node script and returns a JSON array that gives, for
 * each input, its line, an optional base, a failure flag and Node's eleven string fields. Each
 * input is parsed here, compared field by field, and its href is parsed again to check that
 * serializing is stable. Inputs listed in kIntendedDifferences must match our recorded answer and
 * still differ from Node's.
 */
#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace url = platform::url;
using url::HostType;

namespace {

// The corpus is located from SOURCE_DIR rather than from the working directory.
const std::string kCorpusDir = std::string(SOURCE_DIR) + "/platform/tests/url_corpus";

// Where we answer on purpose otherwise than Node, keyed by input (and
// " {BASE} " base). `ours` is our href, "" for a refusal. An entry where Node
// agrees with us is stale and fails.
struct Difference {
  const char* ours;
  const char* why;
};
// Keys are the input alone, or the input, " {BASE} " and the base, exactly as built in the test
// below; an input without a key must match Node.
const std::map<std::string, Difference> kIntendedDifferences = {
    // Non-ASCII domains are refused rather than mapped through IDNA, so that no
    // guard ever compares a host that another parser would spell differently.
    {"http://café.com/", {"", "non-ASCII domain"}},
    {"http://%C3%A9.com/", {"", "non-ASCII domain after percent-decoding"}},
    {"http://ＥＸＡＭＰＬＥ.com/", {"", "full-width letters need IDNA mapping"}},
    // A ".." at the end of a path leaves a trailing slash ("/a/.." is "/"); the
    // URL engine in Node 20 drops the empty segment for non-special URLs.
    {"sc://a/..", {"sc://a/", "trailing double-dot segment keeps the slash"}},
    {"sc://a/%2e%2e", {"sc://a/", "trailing double-dot segment keeps the slash"}},
    {"sc:/..", {"sc:/", "trailing double-dot segment keeps the slash"}},
    {"sc://a/..?q", {"sc://a/?q", "trailing double-dot segment keeps the slash"}},
};

// Returns Node's whole stdout, read in 64 KiB chunks, or an empty string when the pipe cannot be
// opened or node exits non-zero, which the test reports as node not answering.
std::string run_node(const std::string& corpus) {
  const std::string script = kCorpusDir + "/url_node_answers.js";
  const std::string command = "node '" + script + "' '" + corpus + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 65536> chunk{};
  size_t n;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
  // A failed run discards its partial output, so half a JSON array is never parsed.
  if (pclose(pipe) != 0) out.clear();
  return out;
}

std::string field(const url::Url& u, const std::string& name) {
  if (name == "href") return u.href();
  if (name == "origin") return u.origin();
  if (name == "protocol") return u.protocol();
  if (name == "username") return u.username();
  if (name == "password") return u.password();
  if (name == "host") return u.host();
  if (name == "hostname") return u.hostname();
  // Node gives the port as a string that is "" when absent, so an absent port maps to "" and a
  // present one to its decimal text.
  if (name == "port") return u.port() ? std::to_string(*u.port()) : "";
  if (name == "pathname") return u.pathname();
  if (name == "search") return u.search();
  if (name == "hash") return u.hash();
  ADD_FAILURE() << "unknown field " << name;
  return {};
}

TEST(UrlDifferential, AgreesWithNodeOnEveryCorpusInput) {
  const std::string answers = run_node(kCorpusDir + "/urls.txt");
  ASSERT_FALSE(answers.empty()) << "node did not answer (is node on PATH?)";
  const auto cases = nlohmann::json::parse(answers);
  // Guards against a truncated or nearly empty corpus passing with few checks.
  ASSERT_GT(cases.size(), 300u);

  const std::array<std::string, 11> fields = {"href",     "origin", "protocol", "username",
                                              "password", "host",   "hostname", "port",
                                              "pathname", "search", "hash"};
  for (const auto& c : cases) {
    const std::string input = c["input"];
    const bool has_base = !c["base"].is_null();
    // Labels each failure with the corpus line, the input and any base.
    const std::string where = "line " + std::to_string(c["line"].get<int>()) + ": \"" + input +
                              "\"" +
                              (has_base ? " against \"" + c["base"].get<std::string>() + "\"" : "");
    const auto ours = has_base ? url::parse(input, std::string_view(c["base"].get<std::string>()))
                               : url::parse(input);

    const std::string key = has_base ? input + " {BASE} " + c["base"].get<std::string>() : input;
    if (auto it = kIntendedDifferences.find(key); it != kIntendedDifferences.end()) {
      const std::string expected = it->second.ours;
      // Node's href, or "" when it refused, in the same form as ours.
      const std::string node = c["failure"].get<bool>() ? "" : c["href"].get<std::string>();
      EXPECT_EQ(ours ? ours->href() : "", expected) << where << " (" << it->second.why << ")";
      // An entry that Node now agrees with is stale and fails here.
      EXPECT_NE(node, expected) << where << " is listed as a difference but Node agrees";
      continue;
    }
    if (c["failure"].get<bool>()) {
      // The message, and with it ours->href(), is only built when the expectation fails, which is
      // when ours holds a value.
      EXPECT_FALSE(ours.has_value()) << where << " Node refuses it, we gave " << ours->href();
      continue;
    }
    if (!ours) {
      ADD_FAILURE() << where << " we refuse it, Node gave " << c["href"].get<std::string>();
      continue;
    }
    for (const auto& name : fields) {
      EXPECT_EQ(field(*ours, name), c[name].get<std::string>()) << where << " field " << name;
    }
    // Serializing is stable: our own href parses back to the same URL.
    auto again = url::parse(ours->href());
    ASSERT_TRUE(again.has_value()) << where << " href does not parse back";
    EXPECT_EQ(again->href(), ours->href()) << where;
  }
}

// What Node's string fields cannot show: the kind of host, and null vs empty.
TEST(UrlHost, TellsHostKindsAndNullFromEmpty) {
  struct Case {
    const char* input;
    HostType type;
    const char* hostname;
  };
  // 0x7f.1 is the shortened hex IPv4 form: 0x7f is 127 and the final 1 fills the last three bytes,
  // giving 127.0.0.1. The IPv6 host keeps its embedded IPv4 as two hex pieces.
  const Case cases[] = {
      {"https://WA.ME/x", HostType::kDomain, "wa.me"},
      {"http://0x7f.1/", HostType::kIpv4, "127.0.0.1"},
      {"http://[::FFFF:1.2.3.4]/", HostType::kIpv6, "[::ffff:102:304]"},
      {"zozavaza://localhost/x", HostType::kOpaque, "localhost"},
      {"sc://%41/", HostType::kOpaque, "%41"},
      {"file:///etc/passwd", HostType::kEmpty, ""},
      {"file://localhost/etc/passwd", HostType::kEmpty, ""},
      {"sc:///p", HostType::kEmpty, ""},
      {"sc:/p", HostType::kNull, ""},
      {"tel:+905551112233", HostType::kNull, ""},
      {"javascript:alert(1)", HostType::kNull, ""},
  };
  for (const auto& c : cases) {
    auto u = url::parse(c.input);
    ASSERT_TRUE(u.has_value()) << c.input;
    EXPECT_EQ(u->host_type(), c.type) << c.input;
    EXPECT_EQ(u->has_host(), c.type != HostType::kNull) << c.input;
    EXPECT_EQ(u->hostname(), c.hostname) << c.input;
  }
}

TEST(UrlPort, DefaultPortIsDroppedButStillInEffect) {
  auto u = url::parse("https://wa.me:443/x");
  ASSERT_TRUE(u.has_value());
  EXPECT_FALSE(u->port().has_value());
  EXPECT_EQ(u->effective_port(), 443);

  u = url::parse("http://zozavaza.localhost:1234/");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->port(), 1234);
  EXPECT_EQ(u->effective_port(), 1234);

  u = url::parse("zozavaza://localhost/");
  ASSERT_TRUE(u.has_value());
  // A scheme with no default port, given no port, has no effective port.
  EXPECT_FALSE(u->effective_port().has_value());
}

TEST(UrlParts, QueryAndFragmentTellEmptyFromAbsent) {
  auto with = url::parse("http://a/?#");
  auto without = url::parse("http://a/");
  ASSERT_TRUE(with && without);
  EXPECT_EQ(with->search(), "");
  // "?#" gives a query and a fragment that are present but empty, which search() alone cannot tell
  // from absent ones.
  EXPECT_EQ(with->query(), std::optional<std::string>(""));
  EXPECT_EQ(with->fragment(), std::optional<std::string>(""));
  EXPECT_FALSE(without->query().has_value());
  EXPECT_FALSE(without->fragment().has_value());
  EXPECT_EQ(with->href(), "http://a/?#");
}

TEST(UrlParts, OpaquePathHasNoSegments) {
  auto u = url::parse("mailto:destek@example.com?subject=x");
  ASSERT_TRUE(u.has_value());
  EXPECT_TRUE(u->has_opaque_path());
  EXPECT_TRUE(u->path_segments().empty());
  EXPECT_EQ(u->pathname(), "destek@example.com");

  u = url::parse("http://a/b/../c/d");
  ASSERT_TRUE(u.has_value());
  // The ".." removes b, so only c and d remain.
  EXPECT_EQ(u->path_segments(), (std::vector<std::string>{"c", "d"}));
}

TEST(UrlBase, RelativeReferenceNeedsAValidBase) {
  EXPECT_FALSE(url::parse("x").has_value());
  // A base that fails to parse also makes the input fail.
  EXPECT_FALSE(url::parse("x", std::string_view("not a url")).has_value());
  auto base = url::parse("zozavaza://localhost/a/b");
  ASSERT_TRUE(base.has_value());
  // Here the base is an already parsed Url passed by pointer.
  auto u = url::parse("../c", &*base);
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->href(), "zozavaza://localhost/c");
}

}  // namespace
