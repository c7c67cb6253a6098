/*
 * Turns the service's token reply into a session and installs it in the account. Both tokens and
 * the user's id are required, and a reply lacking one is turned down before the held session is
 * touched. Email, name and avatar are optional and stay empty when absent. The text lookups accept
 * a null object, so missing nested parts simply yield nothing.
 */
#include "app/account/account_state.hpp"
#include "app/account/service_client.hpp"

namespace nuvex::app::account {
namespace {

// The longest avatar address kept, in bytes.
constexpr std::size_t kMaxAvatarBytes = 1023;

const std::string* text_at(const json::Value* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const json::Value* value = object->find(key);
  return value != nullptr ? value->as_string() : nullptr;
}

std::optional<std::string> first_text(const json::Value* object, std::string_view first, std::string_view second) {
  // An empty text under the first key still counts as found; only a missing or non-text value
  // falls through to the second.
  if (const std::string* text = text_at(object, first)) return *text;
  if (const std::string* text = text_at(object, second)) return *text;
  return std::nullopt;
}

// A non-negative integer under `key`; a fraction, a text or a negative number is none.
std::optional<std::uint64_t> whole_seconds(const json::Value& reply, std::string_view key) {
  const json::Value* value = reply.find(key);
  if (value == nullptr || value->as_u64() == nullptr) return std::nullopt;
  return *value->as_u64();
}

}  // namespace

std::expected<void, std::string> parse_auth_session(AccountState& account, const json::Value& reply) {
  const std::string* access = text_at(&reply, "access_token");
  const std::string* refresh = text_at(&reply, "refresh_token");
  if (!reply.is_object() || access == nullptr || refresh == nullptr) return std::unexpected(std::string("No session returned"));
  std::uint64_t expires_at = 0;
  if (auto at = whole_seconds(reply, "expires_at")) {
    expires_at = *at;
  } else {
    // An absolute expiry is preferred to a lifetime. With the clock at 1000 and `expires_in` 600
    // the session expires at 1600; with neither field it gets 3600 seconds.
    expires_at = account.now() + whole_seconds(reply, "expires_in").value_or(3600);
  }
  const json::Value* user = reply.find("user");
  // A `user` that is not an object counts as absent, so the id lookup below refuses the reply.
  if (user != nullptr && !user->is_object()) user = nullptr;
  const std::string* user_id = text_at(user, "id");
  if (user_id == nullptr) return std::unexpected(std::string("No user returned"));
  const json::Value* metadata = user->find("user_metadata");
  if (metadata != nullptr && !metadata->is_object()) metadata = nullptr;

  Sess session{*access, *refresh, expires_at, *user_id, std::nullopt, std::nullopt, std::nullopt};
  if (const std::string* email = text_at(user, "email")) session.email = *email;
  session.name = first_text(metadata, "full_name", "name");
  auto avatar = first_text(metadata, "avatar_url", "picture");
  // An unsuitable address is dropped without failing the sign-in.
  if (avatar && avatar->starts_with("https://") && avatar->size() <= kMaxAvatarBytes) session.avatar = std::move(avatar);
  account.set_session(std::move(session));
  return {};
}

}  // namespace nuvex::app::account
