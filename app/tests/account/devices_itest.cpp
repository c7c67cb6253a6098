#include <gtest/gtest.h>

#include "app/account/devices.hpp"
#include "app/account/relay_provider.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/service_home.hpp"

namespace nuvex::app::account {
namespace {

using nuvex::testing::account_service::PairingRow;
using testing::ServiceHome;

std::string text_at(const json::Value& row, std::string_view key) {
  const json::Value* v = row.find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string("<none>");
}

TEST(RegisterDevice, SignedOutSendsNothing) {
  ServiceHome s;
  register_device(*s.account);
  EXPECT_TRUE(s.service->requests().empty());
}

TEST(RegisterDevice, WritesThisComputersRowOncePerId) {
  ServiceHome s;
  s.sign_in();
  register_device(*s.account);
  register_device(*s.account);
  const auto rows = s.service->device_rows();
  ASSERT_EQ(rows.size(), 1u) << "upserted by id";
  EXPECT_EQ(text_at(rows[0], "id"), s.account->device_id());
  EXPECT_EQ(text_at(rows[0], "user_id"), "u-1");
  EXPECT_EQ(text_at(rows[0], "platform"), "linux");
  EXPECT_EQ(text_at(rows[0], "name"), device_name());
  EXPECT_EQ(text_at(rows[0], "app_version"), "1.0.9");
  const std::string seen = text_at(rows[0], "last_seen_at");
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_TRUE(seen.ends_with("Z")) << seen;
  EXPECT_EQ(s.service->requests_for("/rest/v1/vandu_devices").at(0).body.front(), '[');
}

TEST(PairedDevices, AnswersFromTheSeededPairings) {
  const std::string phone = "phone-A1";
  struct Case {
    const char* name;
    std::string pairing_id;
    std::vector<PairingRow> rows;
    std::string asked_phone;
    bool paired;
    bool sent;
  } cases[] = {
      {"revoked then valid", "ab12",
       {{"ab12", "u-1", phone, json::Value("2026-01-01T00:00:00Z")}, {"ab12", "u-1", phone, json::Value()}}, phone,
       true, true},
      {"only revoked", "ab12", {{"ab12", "u-1", phone, json::Value("2026-01-01T00:00:00Z")}}, phone, false, true},
      {"no revoked_at key", "AB12", {{"AB12", "u-1", phone, std::nullopt}}, phone, true, true},
      {"a case difference", "ab12", {{"ab12", "u-1", phone, json::Value()}}, "PHONE-A1", false, true},
      {"the phone id is no text", "ab12", {{"ab12", "u-1", json::Value(7), json::Value()}}, "7", false, true},
      {"a hyphen", "ab-12", {{"ab-12", "u-1", phone, json::Value()}}, phone, false, false},
      {"a quote", "ab'12", {}, phone, false, false},
      {"empty", "", {{"", "u-1", phone, json::Value()}}, phone, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHome s;
    s.sign_in();
    for (const PairingRow& row : c.rows) s.service->seed_pairing(row);
    auto paired = paired_devices(*s.account, c.pairing_id, c.asked_phone);
    ASSERT_TRUE(paired.has_value()) << paired.error();
    EXPECT_EQ(*paired, c.paired);
    const auto asked = s.service->requests_for("/rest/v1/vandu_pairings");
    ASSERT_EQ(asked.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(asked[0].target,
                "/rest/v1/vandu_pairings?id=eq." + c.pairing_id + "&select=android_device_id,revoked_at");
      EXPECT_EQ(asked[0].target.find(c.asked_phone), std::string::npos) << "the phone's id never enters a query";
    }
    EXPECT_EQ(s.service->device_rows().size(), c.paired ? 1u : 0u) << "a match refreshes this computer's row";
  }
}

TEST(PairedDevices, SignedOutIsAnError) {
  ServiceHome s;
  auto paired = paired_devices(*s.account, "ab", "p");
  ASSERT_FALSE(paired.has_value());
  EXPECT_EQ(paired.error(), "Signed out");
}

TEST(RelayAccount, ReportsARelaySessionInTheBackground) {
  ServiceHome s;
  s.sign_in();
  auto relay = relay_account(s.account);
  relay->report("phone-1", std::chrono::system_clock::time_point(std::chrono::seconds(-30)), 12345, "done");
  ASSERT_TRUE(s.service->wait_for([](const auto& log) {
    return std::any_of(log.begin(), log.end(), [](const auto& r) { return r.path == "/rest/v1/vandu_relay_sessions" && r.status != 0; });
  }));
  const auto rows = s.service->relay_session_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(text_at(rows[0], "desktop_device_id"), s.account->device_id());
  EXPECT_EQ(text_at(rows[0], "android_device_id"), "phone-1");
  EXPECT_EQ(text_at(rows[0], "started_at"), "1970-01-01T00:00:00Z");
  EXPECT_EQ(text_at(rows[0], "ended_at"), format_utc(static_cast<std::int64_t>(*s.home.clock)));
  EXPECT_EQ(json::to_text(*rows[0].find("bytes_relayed")), "12345");
  EXPECT_EQ(text_at(rows[0], "outcome"), "done");
}

TEST(RelayAccount, AnswersFromTheAccount) {
  ServiceHome s;
  auto relay = relay_account(s.account);
  EXPECT_EQ(relay->user_id(), std::nullopt);
  s.sign_in();
  EXPECT_EQ(relay->user_id(), "u-1");
  EXPECT_EQ(relay->email(), "u1@example.test");
  EXPECT_EQ(relay->device_id(), s.account->device_id());
  EXPECT_EQ(relay->service_endpoint(), std::make_pair(s.service->endpoint(), s.service->api_key()));
  relay->store_value("relay-enabled", "1");
  EXPECT_EQ(relay->load_value("relay-enabled"), "1");
  EXPECT_EQ(relay->fresh_access_token(), s.account->session()->access);
}

}  // namespace
}  // namespace nuvex::app::account
