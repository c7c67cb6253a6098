#include <gtest/gtest.h>

#include "app/account/devices.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/json/parse.hpp"
#include "support/account_home.hpp"

namespace nuvex::app::account {
namespace {

using testing::AccountHome;

json::Value reply_of(const std::string& text) { return json::parse(text).value(); }

TEST(ParseAuthSession, ReadsTheReplyIntoTheHeldSession) {
  constexpr std::uint64_t now = 1'800'000'000;
  struct Case {
    const char* name;
    std::string reply;
    std::uint64_t expires_at;
    std::optional<std::string> name_text;
    std::optional<std::string> avatar;
  } cases[] = {
      {"expires_at beats expires_in", R"({"expires_at":5000,"expires_in":60})", 5000, std::nullopt, std::nullopt},
      {"a fractional expires_at falls back", R"({"expires_at":5000.5,"expires_in":60})", now + 60, std::nullopt,
       std::nullopt},
      {"a text expires_at falls back", R"({"expires_at":"5000","expires_in":60})", now + 60, std::nullopt, std::nullopt},
      {"a negative expires_at falls back", R"({"expires_at":-1})", now + 3600, std::nullopt, std::nullopt},
      {"neither gives an hour", R"({})", now + 3600, std::nullopt, std::nullopt},
      {"a null full_name gives the name", R"({"meta":{"full_name":null,"name":"Ann"}})", now + 3600, "Ann",
       std::nullopt},
      {"full_name first", R"({"meta":{"full_name":"Ann B","name":"Ann"}})", now + 3600, "Ann B", std::nullopt},
      {"a plain-http avatar is dropped", R"({"meta":{"avatar_url":"http://x.test/a.png"}})", now + 3600, std::nullopt,
       std::nullopt},
      {"picture when avatar_url is no text", R"({"meta":{"avatar_url":7,"picture":"https://x.test/p"}})", now + 3600,
       std::nullopt, "https://x.test/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountHome home;
    *home.clock = now;
    auto account = home.account();
    json::Value reply = reply_of(c.reply);
    json::Object& o = *reply.as_object();
    json::Value meta = o.contains("meta") ? o["meta"] : json::Object{};
    o.erase("meta");
    o["access_token"] = "at";
    o["refresh_token"] = "rt";
    o["user"] = json::Object{{"id", "u-9"}, {"email", "a@x.test"}, {"user_metadata", meta}};
    ASSERT_TRUE(parse_auth_session(*account, reply).has_value());
    const Sess held = account->session().value();
    EXPECT_EQ(held.expires_at, c.expires_at);
    EXPECT_EQ(held.name, c.name_text);
    EXPECT_EQ(held.avatar, c.avatar);
    EXPECT_EQ(held.user_id, "u-9");
    EXPECT_EQ(held.email, "a@x.test");
  }
}

TEST(ParseAuthSession, KeepsAnAvatarAddressOfUpTo1023Bytes) {
  for (std::size_t length : {1023u, 1024u}) {
    SCOPED_TRACE(length);
    AccountHome home;
    auto account = home.account();
    std::string url = "https://x.test/";
    url += std::string(length - url.size(), 'a');
    json::Value reply = json::Object{{"access_token", "at"}, {"refresh_token", "rt"},
                                     {"user", json::Object{{"id", "u"}, {"user_metadata", json::Object{{"avatar_url", url}}}}}};
    ASSERT_TRUE(parse_auth_session(*account, reply).has_value());
    EXPECT_EQ(account->session()->avatar.has_value(), length == 1023);
  }
}

TEST(ParseAuthSession, AReplyWithoutTokensOrUserKeepsTheOldSession) {
  struct Case {
    const char* reply;
    const char* error;
  } cases[] = {
      {R"({"access_token":"at","refresh_token":"rt","user":null})", "No user returned"},
      {R"({"access_token":"at","refresh_token":"rt","user":{"id":5}})", "No user returned"},
      {R"({"access_token":"at","refresh_token":"rt"})", "No user returned"},
      {R"({"access_token":"at","user":{"id":"u"}})", "No session returned"},
      {R"([1])", "No session returned"},
      {R"(null)", "No session returned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    AccountHome home;
    auto account = home.account();
    const Sess old = testing::session_expiring(*home.clock, 100);
    account->set_session(old);
    const std::string file = testing::read_file(home.session_file());
    auto result = parse_auth_session(*account, reply_of(c.reply));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(account->session(), old);
    EXPECT_EQ(testing::read_file(home.session_file()), file);
  }
}

TEST(FormatUtc, WritesGregorianDatesAndClampsBefore1970) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {4107542400, "2100-03-01T00:00:00Z"},
      {-86400, "1970-01-01T00:00:00Z"},
      {1709251199, "2024-02-29T23:59:59Z"},
      {4102444799, "2099-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_utc(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace nuvex::app::account
