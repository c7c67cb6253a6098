#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/tests/http/support/auth_server.hpp"

// Server-side checks of client logins for the test servers: NTLMv2 (MS-NLMP) and Digest with
// qop=auth (RFC 7616, MD5 and SHA-256). Written from the standards, independent of libcurl.
namespace nuvex::engine::http::test {

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

// MD4 (RFC 1320); the NT hash is MD4 of the UTF-16LE password.
std::string md4(std::string_view bytes);

struct NtlmAccount {
  std::string domain;
  std::string user;
  std::string password;
};

// What an NTLM authenticate message (type 3) carried.
struct NtlmAuthenticate {
  std::string domain;
  std::string user;
  std::string workstation;
  std::string nt_response;  // NTProofStr followed by the client's blob
  std::uint32_t flags = 0;
};
std::optional<NtlmAuthenticate> parse_ntlm_authenticate(std::string_view message);

// The type 2 message offering NTLMv2 (target information present) with this server challenge.
std::string ntlm_challenge_message(std::string_view server_challenge, std::string_view target);

// The NTLMv2 response proves the account's password for this server challenge; the user name
// is compared without letter case, the domain exactly.
bool verify_ntlmv2(const NtlmAuthenticate& message, std::string_view server_challenge, const NtlmAccount& account);

// Answers one request of a resource behind NTLM: 401 "NTLM" (after `other_challenges`) without
// a login, the challenge to a negotiate message, and `body` to a valid authenticate message on
// the connection that got the challenge. Every authenticate message seen is appended to `seen`.
AuthServerAnswer answer_ntlm(const AuthServerRequest& request, ConnectionState& state, const NtlmAccount& account,
                             const std::vector<std::string>& other_challenges, std::vector<NtlmAuthenticate>* seen,
                             std::mutex* seen_mutex, const std::string& body);

// Digest: the challenge text and the check of an Authorization value for `method`.
std::string digest_challenge(std::string_view realm, std::string_view nonce, std::string_view algorithm);
bool verify_digest(std::string_view authorization, std::string_view method, std::string_view user,
                   std::string_view password, std::string_view realm, std::string_view nonce,
                   std::string_view algorithm);

}  // namespace nuvex::engine::http::test
