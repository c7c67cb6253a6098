#pragma once

#include <optional>
#include <string>

namespace nuvex::app::account {

class AccountState;

// The refresh grant's path.
inline constexpr std::string_view kRefreshPath = "/auth/v1/token?grant_type=refresh_token";

// The held access token while more than 60 s of it remain, else a new one from the refresh grant,
// or none. One refresh runs at a time (the refresh lock); a caller that waited finds the new
// token. The session is kept when the service cannot be reached or is out of order (408, 429, 5xx,
// a success that is not a session) and dropped only when the token endpoint refuses the refresh
// token (400, 401, 403).
std::optional<std::string> refresh_access_token(AccountState& account);

}  // namespace nuvex::app::account
