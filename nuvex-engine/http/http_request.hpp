#pragma once

#include <optional>
#include <string>

#include "nuvex-engine/http/client_error.hpp"
#include "nuvex-engine/http/header_map.hpp"

namespace nuvex::engine::http {

// One unsent request. A request that could not be built carries the reason in `build_error`;
// sending it fails with that error and nothing goes out.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HeaderMap headers;  // sent in order, every value of every name
  std::optional<std::string> body;
  std::optional<ClientError> build_error;
};

}  // namespace nuvex::engine::http
