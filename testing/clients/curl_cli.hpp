#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "testing/http_server/headers.hpp"

// The curl command-line tool as an independent client for tests of servers and of the kit.
namespace nuvex::testing::clients {

struct CurlResult {
  int exit_code = -1;       // curl's own exit code (0, 18 partial file, 28 timeout, 52 empty reply, 56 recv failure...)
  int http_code = 0;        // the last response's status
  std::string http_version;  // "1.1", "2"
  int redirects = 0;
  double speed = 0;          // bytes a second, as curl measured it
  std::string headers;       // every response head received, as text
  std::string body;
  std::string error;         // curl's standard error

  // The fields of the last response head.
  http_server::Headers last_headers() const;
};

// Runs `curl -sS <args> <url>` with the body, heads and measurements captured (do not pass -o, -D
// or -w). `bound` limits the whole run (curl is also given it as --max-time).
std::expected<CurlResult, std::string> run_curl(const std::vector<std::string>& args,
                                                std::chrono::seconds bound = std::chrono::seconds(60));

}  // namespace nuvex::testing::clients
