#pragma once

#include <expected>
#include <string>
#include <string_view>

// The proof key of the browser sign-in (PKCE with S256) and the attempt's own state value.
namespace nuvex::app::account {

// Two random version-4 UUIDs as 64 lower-case hexadecimal digits, from the system's random source.
std::string new_code_verifier();

// SHA-256 of the verifier's bytes in base64url without padding: 43 characters; the digest's
// failure as text.
std::expected<std::string, std::string> code_challenge(std::string_view verifier);

// 32 random lower-case hexadecimal digits: the attempt's mark in its own redirect address, so a
// callback that does not carry it is refused.
std::string new_attempt_state();

}  // namespace nuvex::app::account
