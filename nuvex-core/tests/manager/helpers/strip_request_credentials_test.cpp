/*
 * Parses a request, strips its credentials in place and compares it with the parsed expected text,
 * so spacing in the rows does not matter.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/helpers/strip_request_credentials.hpp"

namespace nuvex::core::manager::helpers {
namespace {

// value() throws on text that does not parse, so a broken row fails instead of comparing two empty
// results.
std::optional<json::Value> value(std::string_view text) { return json::parse(text).value(); }

TEST(StripRequestCredentials, Table) {
  struct Row {
    const char* before;
    const char* after;
  };
  for (const Row& row : {
           // Header names match in any case, so COOKIE goes. In the next row ["cookie"] goes even
           // without a value, while the bare text and the pair starting with a number stay.
           Row{R"({"url":"u","cookies":"c","auth":{"username":"x"},"headers":[["Authorization","b"],["Accept","*"],["COOKIE","c"]],"referer":"r"})",
               R"({"url":"u","headers":[["Accept","*"]],"referer":"r"})"},
           Row{R"({"headers":[[1,"x"],[],"cookie",["cookie"]]})", R"({"headers":[[1,"x"],[],"cookie"]})"},
           Row{R"({"headers":"Authorization: x"})", R"({"headers":"Authorization: x"})"},
           Row{R"(["cookies","auth"])", R"(["cookies","auth"])"},
           Row{R"("text")", R"("text")"},
       }) {
    auto request = value(row.before);
    strip_request_credentials(request);
    EXPECT_EQ(request, value(row.after)) << row.before;
  }
  std::optional<json::Value> none;
  strip_request_credentials(none);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace nuvex::core::manager::helpers
