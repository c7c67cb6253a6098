/*
 * Writes a DownloadItem as JSON and checks that its request comes out without passwords, cookies
 * and authorization headers, while the rest stays as it was. Each case is a request and the form
 * expected inside the item. The same request then goes through remove_request_secrets, to check
 * that holds_request_secrets agrees with what removal really changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/store/protected_members.hpp"
#include "nuvex-core/store/record_json.hpp"

namespace nuvex::core::store {
namespace {

struct ShownCase {
  const char* name;
  const char* request;
  const char* shown;  // the request as an item writes it
};

class ShownRequest : public ::testing::TestWithParam<ShownCase> {};

// Each sealed member goes wherever it is, alone or with others; a request without one is written
// as it is.
TEST_P(ShownRequest, LeavesOutEverySealedMember) {
  auto request = json::parse(GetParam().request);
  ASSERT_TRUE(request.has_value());
  DownloadItem item;
  item.request = *request;
  auto text = json::write_text(item);
  ASSERT_TRUE(text.has_value());
  // The request is followed only by a null media at the end of the item, so comparing the tail
  // pins the whole request without spelling out the members before it.
  std::string want = std::string(R"("request":)") + GetParam().shown + R"(,"media":null})";
  EXPECT_TRUE(text->ends_with(want)) << *text;
  // Removal edits in place, so it works on a copy and the parsed request stays for the comparison.
  json::Value removed = *request;
  remove_request_secrets(removed);
  EXPECT_EQ(holds_request_secrets(*request), removed != *request);
}

// Containers stay when emptied: a context that held only cookies becomes {}, a header list becomes
// []. An array at the top is left alone even if it looks like a header pair.
INSTANTIATE_TEST_SUITE_P(
    Requests, ShownRequest,
    ::testing::Values(
        ShownCase{"NoSecret", R"({"headers":[["Accept","*/*"]],"url":"https://h/f"})",
                  R"({"headers":[["Accept","*/*"]],"url":"https://h/f"})"},
        ShownCase{"AuthPassword", R"({"auth":{"password":"p","user":"u"},"url":"https://h/f"})",
                  R"({"auth":{"user":"u"},"url":"https://h/f"})"},
        ShownCase{"ProxyPassword", R"({"proxy":{"host":"h","password":"q"}})", R"({"proxy":{"host":"h"}})"},
        ShownCase{"Cookies", R"({"cookies":"sid=1","url":"https://h/f"})", R"({"url":"https://h/f"})"},
        ShownCase{"ContextCookies", R"({"context":{"cookies":"x=1"}})", R"({"context":{}})"},
        ShownCase{"CookieHeaderInAnyCase", R"({"headers":[["COOKIE","c=2"],["X-A","1"]]})", R"({"headers":[["X-A","1"]]})"},
        ShownCase{"ContextProxyAuthorization", R"({"context":{"headers":[["Proxy-Authorization","Basic z"]]}})",
                  R"({"context":{"headers":[]}})"},
        ShownCase{"NotAnObject", R"(["Authorization","x"])", R"(["Authorization","x"])"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::store
