#pragma once

#include <optional>
#include <string>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/http/client/server_login.hpp"

namespace nuvex::engine::http {

// One unsent request. A request that could not be built carries the reason in `build_error`;
// sending it fails with that error and nothing goes out.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HeaderMap headers;  // sent in order, every value of every name
  std::optional<std::string> body;
  std::optional<ServerLogin> login;  // answered by libcurl, to the request's own origin only
  std::optional<ClientError> build_error;
};

}  // namespace nuvex::engine::http
