#pragma once

#include <string>

namespace nuvex::engine::http {

// The server login libcurl answers challenges with for one request. The schemes it may use are
// flags; with several, or with `after_challenge`, nothing is sent until a 401 names a scheme, and
// libcurl then prefers Digest over NTLM over Basic. Basic or NTLM alone is sent on the first
// request. NTLM needs the same connection for its three messages, so a login offering it keeps
// the exchange on HTTP/1.1.
struct ServerLogin {
  bool basic = false;
  bool digest = false;
  bool ntlm = false;
  bool after_challenge = false;  // send nothing before a 401, even for one scheme
  std::string user;              // for NTLM alone: "domain\user"
  std::string password;
  bool operator==(const ServerLogin&) const = default;
};

}  // namespace nuvex::engine::http
