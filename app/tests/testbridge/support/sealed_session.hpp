#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/account/key_store.hpp"
#include "app/account/sealed_file.hpp"
#include "app/account/sess.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "testing/account_service/account_service_standin.hpp"

// What a run's account folder holds before the program starts, as the program would have written it.
namespace nuvex::app::testbridge::testing {

inline std::string text_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string("<none>");
}

// The account folder under the state home `state`.
inline std::filesystem::path account_folder(const std::filesystem::path& state) { return state / "Vandu" / "relay"; }

// Seals a session the stand-in issued for `user_id` into the account folder under `state`, as
// the program would have written it at a sign-in.
inline void seal_session(nuvex::testing::account_service::AccountServiceStandIn& service, const std::string& user_id,
                         const std::filesystem::path& state) {
  const json::Value issued = service.issue_session(user_id);
  account::Sess session{text_at(issued, "access_token"), text_at(issued, "refresh_token"),
                        static_cast<std::uint64_t>(std::time(nullptr)) + 3600, user_id, std::nullopt, std::nullopt,
                        std::nullopt};
  std::filesystem::create_directories(account_folder(state));
  auto key = platform::KeyFileProtection::open(state / "Vandu").value();
  ASSERT_TRUE(account::write_sealed_file(key, account_folder(state) / "session.bin", json::write_text(session).value())
                  .has_value());
}

// Seals `value` under `key` in the account's protected store under `state`.
inline void seal_stored_value(const std::filesystem::path& state, std::string_view key, const std::string& value) {
  const std::filesystem::path file = account::key_file_path(account_folder(state), key);
  std::filesystem::create_directories(file.parent_path());
  auto sealing = platform::KeyFileProtection::open(state / "Vandu").value();
  ASSERT_TRUE(account::write_sealed_file(sealing, file, value).has_value());
}

}  // namespace nuvex::app::testbridge::testing
