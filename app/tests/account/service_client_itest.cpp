#include <gtest/gtest.h>

#include "app/account/service_client.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/service_home.hpp"

namespace nuvex::app::account {
namespace {

using nuvex::testing::account_service::RawReply;
using testing::ServiceHome;

TEST(PostJson, RepliesBecomeAValueOrOneErrorText) {
  struct Case {
    const char* name;
    RawReply reply;
    std::optional<std::string> value;  // the value's compact text
    std::optional<std::string> error;
  } cases[] = {
      {"200 empty", {200, "application/json", ""}, "null", std::nullopt},
      {"204", {204, "", ""}, "null", std::nullopt},
      {"200 not JSON", {200, "text/plain", "ok"}, "null", std::nullopt},
      {"200 object", {200, "application/json", R"({"b":1,"a":[]})"}, R"({"a":[],"b":1})", std::nullopt},
      {"error with error_description", {400, "application/json", R"({"error":"e","error_description":"d"})"},
       std::nullopt, "d"},
      {"msg before message", {422, "application/json", R"({"message":"m2","msg":"m1"})"}, std::nullopt, "m1"},
      {"null error_description, text error", {400, "application/json", R"({"error_description":null,"error":"e"})"},
       std::nullopt, "e"},
      {"empty error_description", {400, "application/json", R"({"error_description":"","error":"e"})"}, std::nullopt,
       ""},
      {"HTML", {502, "text/html", "<html><body>Bad gateway</body></html>"}, std::nullopt, "Request failed (502)"},
      {"an array", {400, "application/json", R"(["error"])"}, std::nullopt, "Request failed (400)"},
      {"none of the four keys", {418, "application/json", R"({"code":7,"error":5})"}, std::nullopt,
       "Request failed (418)"},
  };
  ServiceHome s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.service->script_next("/auth/v1/recover", c.reply);
    auto result = post_json(*s.account, "/auth/v1/recover", json::Object{{"email", "u1@example.test"}});
    if (c.value) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(json::to_text(*result), *c.value);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.error);
    }
  }
}

TEST(PostJson, SendsTheKeyTheCompactBodyAndABearerOnlyWhenGiven) {
  ServiceHome s;
  ASSERT_TRUE(post_json(*s.account, "/auth/v1/recover", json::Object{{"email", "a@x.test"}, {"b", 1}}).has_value());
  const Sess session = s.sign_in();
  ASSERT_TRUE(post_json(*s.account, "/auth/v1/logout", json::Object{}, session.access).has_value());
  const auto log = s.service->requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].header("apikey"), s.service->api_key());
  EXPECT_EQ(log[0].header("content-type"), "application/json");
  EXPECT_EQ(log[0].body, R"({"b":1,"email":"a@x.test"})");
  EXPECT_EQ(log[0].header("authorization"), std::nullopt);
  EXPECT_EQ(log[1].header("authorization"), "Bearer " + session.access);
  EXPECT_EQ(log[1].status, 204);
}

TEST(PostJson, TheServiceRefusesARequestWithoutItsKey) {
  ServiceHome s;
  auto wrong = s.home.account(AccountService{s.service->endpoint(), "another-key", s.service->ca_file()});
  auto result = post_json(*wrong, "/auth/v1/recover", json::Object{});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No API key found in request");
}

TEST(RestRequest, SendsTheTokenAndPreferOnEveryTableRequest) {
  ServiceHome s;
  const Sess session = s.sign_in();
  auto read = rest_request(*s.account, "GET", "vandu_pairings?id=eq.ab&select=android_device_id,revoked_at");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(json::to_text(*read), "[]");
  const auto log = s.service->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/rest/v1/vandu_pairings?id=eq.ab&select=android_device_id,revoked_at");
  EXPECT_EQ(log[0].header("authorization"), "Bearer " + session.access);
  EXPECT_EQ(log[0].header("prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(log[0].header("apikey"), s.service->api_key());
  EXPECT_EQ(log[0].body, "");
}

TEST(RestRequest, TheServiceRefusesAnExpiredToken) {
  ServiceHome s;
  const json::Value issued = s.service->issue_session("u-1", std::chrono::seconds(0));
  s.account->set_session(Sess{*issued.find("access_token")->as_string(), *issued.find("refresh_token")->as_string(),
                              *s.home.clock + 3600, "u-1", std::nullopt, std::nullopt, std::nullopt});
  auto result = rest_request(*s.account, "POST", "vandu_devices", json::Array{});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "JWT expired");
}

TEST(RestRequest, SignedOutSendsNothing) {
  ServiceHome s;
  auto result = rest_request(*s.account, "POST", "vandu_devices", json::Array{});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Signed out");
  EXPECT_TRUE(s.service->requests().empty());
}

TEST(ServiceClient, AClosedPortCannotBeReached) {
  testing::AccountHome home;
  auto account = home.account();
  auto posted = post_json(*account, "/auth/v1/recover", json::Object{});
  ASSERT_FALSE(posted.has_value());
  EXPECT_TRUE(posted.error().starts_with("Couldn't reach Vandu accounts: ")) << posted.error();
  EXPECT_GT(posted.error().size(), kCouldNotReach.size());

  account->set_session(testing::session_expiring(*home.clock, 3600));
  auto table = rest_request(*account, "POST", "vandu_devices", json::Array{});
  ASSERT_FALSE(table.has_value());
  EXPECT_FALSE(table.error().empty());
  EXPECT_EQ(table.error().find("Couldn't reach"), std::string::npos) << "the description alone: " << table.error();
}

}  // namespace
}  // namespace nuvex::app::account
