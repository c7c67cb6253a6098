#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::app::account {

// The signed-in user's session, as `session.bin` holds it: compact, these keys in this order,
// nulls written; read in any order, other keys ignored, the first four required.
struct Sess {
  std::string access;
  std::string refresh;
  std::uint64_t expires_at = 0;  // the access token's expiry, seconds since 1970 UTC
  std::string user_id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> avatar;  // "https://" only
  bool operator==(const Sess&) const = default;
};

constexpr auto json_record(std::type_identity<Sess>) {
  using json::field;
  return json::record<Sess>("Sess", field("access", &Sess::access), field("refresh", &Sess::refresh),
                            field("expires_at", &Sess::expires_at), field("user_id", &Sess::user_id),
                            field("email", &Sess::email), field("name", &Sess::name), field("avatar", &Sess::avatar));
}

}  // namespace nuvex::app::account
