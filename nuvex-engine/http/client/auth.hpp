#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/client/server_login.hpp"
#include "nuvex-engine/records/download_request.hpp"

// Server authentication of a download: which login libcurl is handed for a request, and what an
// answered challenge tells the download. libcurl computes the Basic, Digest and NTLM answers.
namespace nuvex::engine::http {

// The scheme a 401's `WWW-Authenticate` values lead to under a scheme setting: Digest over NTLM
// over Basic for `auto`, only the named scheme otherwise. Only the beginning of each value is
// looked at (leading white space skipped, any letter case).
enum class ChosenScheme { None, Basic, Digest, Ntlm };
ChosenScheme chosen_scheme(records::AuthScheme setting, const std::vector<std::string>& challenges);

// A user name split for NTLM: "DOMAIN\user" at the first backslash, else "user@domain" at the
// first at sign, else the whole name with an empty domain.
struct NtlmUser {
  std::string domain;
  std::string user;
  bool operator==(const NtlmUser&) const = default;
};
NtlmUser split_ntlm_user(std::string_view name);

// The login for a request to `url`: none without credentials or for a URL outside the
// download's own sources. `basic` is sent on the first request over https only (over plain http
// it waits for a challenge, so a password is not put on the wire unasked); `digest` always waits
// for one; `ntlm`, and `auto` once the download uses NTLM, start with the NTLM negotiate message
// on HTTP/1.1; `auto` otherwise waits and answers the best scheme offered.
std::optional<ServerLogin> server_login(HttpContext& context, const std::string& url);

// After an exchange: when a login offering NTLM answered an NTLM challenge, the download uses
// NTLM from now on (other fetchers then open with the negotiate message).
void note_answered_challenges(HttpContext& context, const std::optional<ServerLogin>& login,
                              const std::vector<std::string>& answered);

}  // namespace nuvex::engine::http
