// The HTTP helper's libcurl, opened on first use.
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/net/curl_library.h"

namespace {

using platform::net::HttpFailure;
using platform::net::HttpRequest;

bool curl_mapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

TEST(CurlLibrary, is_opened_by_the_first_request_not_at_start) {
  // A fresh process (the death-test child re-runs only this test): nothing
  // before it has made a request.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = curl_mapped();
        HttpRequest request;
        request.url = "ftp://localhost/";  // refused by curl itself, no network
        auto got = platform::net::http_request(request);
        std::exit(!before && curl_mapped() && got.failure == HttpFailure::Network ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CurlLibrary, the_system_library_is_opened_once) {
  const auto& first = platform::net::curl_library();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*platform::net::curl_library(), *first);
}

TEST(CurlLibrary, a_library_that_cannot_be_used_gives_a_clear_error) {
  struct Case {
    std::string name;
    std::string error_part;
  };
  const Case cases[] = {
      {"libmovark-no-such-curl.so.4",
       "the HTTP library libmovark-no-such-curl.so.4 could not be loaded"},
      // Opens, but is not libcurl.
      {TEST_MODULE, std::string("the HTTP library ") + TEST_MODULE + " lacks curl_global_init"},
  };
  for (const auto& c : cases) {
    auto lib = platform::net::open_curl_library(c.name);
    ASSERT_FALSE(lib) << c.name;
    EXPECT_NE(lib.error().find(c.error_part), std::string::npos) << lib.error();
  }
}

TEST(CurlLibrary, a_request_without_the_library_fails_as_set_up_with_its_error) {
  const auto missing = platform::net::open_curl_library("libmovark-no-such-curl.so.4");
  ASSERT_FALSE(missing);
  HttpRequest request;
  request.url = "https://localhost/";
  auto got = platform::net::http_request(request, missing);
  EXPECT_EQ(got.failure, HttpFailure::Setup);
  EXPECT_EQ(got.error, missing.error());
  EXPECT_FALSE(got.answered());

  // A stopped transfer is still reported as stopped, library or not.
  request.stop = [] { return true; };
  EXPECT_EQ(platform::net::http_request(request, missing).failure, HttpFailure::Stopped);
}

}  // namespace
