/*
 * Parses the text of an HTTP request head into a logged request and answers questions about its
 * body length, interim response and connection reuse. Only the request line can make parsing fail;
 * field lines without a usable name are passed over. The helpers read the stored headers, so they
 * need a request that has been parsed first.
 */
#include "testing/http_server/detail/request_parser.hpp"

#include <charconv>

#include "testing/http_server/detail/range.hpp"

namespace nuvex::testing::http_server::detail {
namespace {

std::string_view trim_field(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Whole list items are compared, so "close" is found in "keep-alive, close" but not in "closed".
bool contains_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    if (iequals(trim_field(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<LoggedRequest> parse_request_head(std::string_view head) {
  LoggedRequest request;
  auto line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  const auto first_space = line.find(' ');
  const auto last_space = line.rfind(' ');
  // The line is split at its first and last space, so a target may itself contain spaces. One
  // space or none leaves no room for three parts.
  if (first_space == std::string_view::npos || last_space == first_space) return std::nullopt;
  request.method = std::string(line.substr(0, first_space));
  request.target = std::string(line.substr(first_space + 1, last_space - first_space - 1));
  request.version = std::string(line.substr(last_space + 1));
  if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/")) return std::nullopt;
  // The query stays in `target` but is cut from `path`, so "/a?x=1" and "/a" share one script and
  // one content.
  request.path = request.target.substr(0, request.target.find('?'));
  if (const auto scheme = request.path.find("://"); scheme != std::string::npos) {
    // An absolute target (proxy form): the path is what follows the authority.
    const auto slash = request.path.find('/', scheme + 3);
    request.path = slash == std::string::npos ? "/" : request.path.substr(slash);
  }

  std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    const auto colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    request.headers.emplace_back(std::string(field.substr(0, colon)), std::string(trim_field(field.substr(colon + 1))));
  }
  // The raw text is kept beside the parsed range, so a field that does not parse still shows in
  // the log.
  request.range_header = request.header("Range");
  if (request.range_header) request.range = parse_single_range(*request.range_header);
  return request;
}

std::size_t request_body_length(const LoggedRequest& request) {
  const auto field = request.header("Content-Length");
  if (!field) return 0;
  std::size_t length = 0;
  // The whole value must be digits that fit size_t; "12x" counts as 0, not 12.
  auto [end, ec] = std::from_chars(field->data(), field->data() + field->size(), length);
  if (ec != std::errc() || end != field->data() + field->size()) return 0;
  return length;
}

bool expects_continue(const LoggedRequest& request) {
  const auto expect = request.header("Expect");
  return expect && iequals(trim_field(*expect), "100-continue");
}

bool wants_keep_alive(const LoggedRequest& request) {
  const auto connection = request.header("Connection");
  // "close" is tested first and wins over "keep-alive" in the same field. HTTP/1.0 then needs an
  // explicit "keep-alive", while other versions stay open by default.
  if (connection && contains_token(*connection, "close")) return false;
  if (request.version == "HTTP/1.0") return connection && contains_token(*connection, "keep-alive");
  return true;
}

}  // namespace nuvex::testing::http_server::detail
