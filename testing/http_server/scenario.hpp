#pragma once

#include <string>
#include <vector>

#include "testing/http_server/reply.hpp"

namespace nuvex::testing::http_server {

// One row of a scenario table: the n-th request for `path` gets `replies[n]`; once they are used
// up every further request gets `then` (by default: serve the content).
struct ScriptedPath {
  std::string path;
  std::vector<Reply> replies;
  Reply then{};
};

using Scenario = std::vector<ScriptedPath>;

}  // namespace nuvex::testing::http_server
