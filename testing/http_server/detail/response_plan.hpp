#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "testing/http_server/content.hpp"
#include "testing/http_server/headers.hpp"
#include "testing/http_server/reply.hpp"
#include "testing/http_server/request_log.hpp"

namespace nuvex::testing::http_server::detail {

// How the body ends on the wire.
enum class BodyEnd { complete, cut, stall, reset };

// Everything the connection writes for one request, worked out without any socket.
struct ResponsePlan {
  bool reset_first = false;
  bool hold_first = false;  // answer nothing: hold the connection, then close it
  int status = 200;
  Headers headers;
  std::string body;              // empty for HEAD
  std::size_t send_bytes = 0;    // how much of `body` goes out before `end`
  BodyEnd end = BodyEnd::complete;
  std::size_t trickle_rate = 0;  // bytes a second; 0 for full speed
  std::optional<ReplyGate> gate;  // where the body waits for the test
  bool close_after = false;
};

// `content` is the resource at the request's path, if any; `date` is the Date field's value.
ResponsePlan plan_response(const LoggedRequest& request, const Reply& reply, const Content* content,
                           const std::string& date);

std::string reason_phrase(int status);

// The status line and fields of `plan`, ending with the blank line.
std::string serialize_head(const ResponsePlan& plan);

}  // namespace nuvex::testing::http_server::detail
