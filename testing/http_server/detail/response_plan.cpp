/*
 * Works out a response from a request, a scripted reply and optional content, touching no socket.
 * The order matters: status and body come first, then gzip, then chunking, and only then the point
 * where sending stops, which therefore counts encoded bytes. The reply's own header changes are
 * merged over the generated fields near the end, because they may alter how the body is delimited.
 * `serialize_head` renders the head alone; the body is sent separately.
 */
#include "testing/http_server/detail/response_plan.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "testing/http_server/detail/gzip.hpp"
#include "testing/http_server/detail/range.hpp"
#include "testing/http_server/detail/request_parser.hpp"

namespace nuvex::testing::http_server::detail {
namespace {

// The weak mark stands outside the quotes: the tag abc becomes W/"abc".
std::string quoted_etag(const Content& content) { return (content.weak_etag ? "W/\"" : "\"") + content.etag + "\""; }

// If-Range passes only for the current strong ETag or the exact Last-Modified date.
bool if_range_passes(const LoggedRequest& request, const Content& content) {
  const auto condition = request.header("If-Range");
  if (!condition) return true;
  // A leading quote or W/ marks an entity tag; anything else is taken as a date and compared as
  // plain text.
  if (condition->starts_with("\"") || condition->starts_with("W/")) {
    return !content.etag.empty() && !content.weak_etag && *condition == quoted_etag(content);
  }
  return !content.last_modified.empty() && *condition == content.last_modified;
}

// "hello" with size 2 becomes chunks of 2, 2 and 1 bytes, then the zero chunk; an empty body is
// the zero chunk alone. Lengths are hexadecimal, so 16 bytes are announced as "10". `size` must
// not be 0, or the loop would not advance.
std::string chunk_encode(std::string_view body, std::size_t size) {
  std::string out;
  char length[32];
  while (!body.empty()) {
    const auto part = body.substr(0, size);
    std::snprintf(length, sizeof length, "%zx\r\n", part.size());
    out += length;
    out += part;
    out += "\r\n";
    body.remove_prefix(part.size());
  }
  out += "0\r\n\r\n";
  return out;
}

// If-None-Match (weak comparison, or "*") wins over If-Modified-Since, which matches only the
// exact Last-Modified text.
bool not_modified(const LoggedRequest& request, const Content& content) {
  if (const auto tags = request.header("If-None-Match")) {
    // With no tag to compare, even "*" does not match, and If-Modified-Since is not consulted.
    if (content.etag.empty()) return false;
    std::string_view list = *tags;
    while (!list.empty()) {
      const auto comma = list.find(',');
      std::string_view tag = list.substr(0, comma);
      while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
      while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
      // Dropping the weak mark makes the comparison weak: W/"a" matches the tag a whether or not
      // the content's tag is weak.
      if (tag.starts_with("W/")) tag.remove_prefix(2);
      if (tag == "*" || tag == "\"" + content.etag + "\"") return true;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    return false;
  }
  const auto since = request.header("If-Modified-Since");
  return since && !content.last_modified.empty() && *since == content.last_modified;
}

bool has_no_body(int status) { return status < 200 || status == 204 || status == 304; }

// Without a scripted status, the content at the path decides the response.
bool is_default_reply(const Reply& reply) { return !reply.status_code.has_value(); }

// The server's own fields first; then the reply's fields replace those of the same name; then
// the reply's removals.
Headers merge_headers(Headers own, const Reply& reply) {
  // The generated fields are erased before any of the reply's are added, so a reply may repeat a
  // name, such as two Set-Cookie fields, and keep both.
  for (const auto& [name, value] : reply.added_headers) {
    std::erase_if(own, [&](const auto& field) { return iequals(field.first, name); });
  }
  Headers merged = std::move(own);
  for (const auto& field : reply.added_headers) merged.push_back(field);
  for (const auto& name : reply.removed_headers) {
    std::erase_if(merged, [&](const auto& field) { return iequals(field.first, name); });
  }
  return merged;
}

}  // namespace

std::string reason_phrase(int status) {
  static constexpr std::pair<int, std::string_view> kPhrases[] = {
      {200, "OK"},
      {201, "Created"},
      {204, "No Content"},
      {206, "Partial Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {410, "Gone"},
      {416, "Range Not Satisfiable"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  for (const auto& [code, phrase] : kPhrases) {
    if (code == status) return std::string(phrase);
  }
  return "Status";
}

ResponsePlan plan_response(const LoggedRequest& request, const Reply& reply, const Content* content,
                           const std::string& date) {
  ResponsePlan plan;
  // Nothing will be written, so the rest of the plan keeps its defaults, including status 200; the
  // caller must check these flags before using it.
  if (reply.reset_first || reply.hold_first) {
    plan.reset_first = reply.reset_first;
    plan.hold_first = reply.hold_first;
    plan.close_after = true;
    return plan;
  }
  Headers own{{"Date", date}, {"Server", "nuvex-scripted"}};
  std::string body;

  // The accepted value must be present first: two empty optionals compare equal, which would make
  // a request without credentials count as authorized. A match skips the scripted reply and serves
  // the content.
  const bool authorized =
      reply.accepted_authorization && request.header("Authorization") == reply.accepted_authorization;
  if (!is_default_reply(reply) && !authorized) {
    plan.status = *reply.status_code;
    // The reason phrase serves as a fallback body, "Service Unavailable" and a newline for 503,
    // but not for challenges or redirects, which stay empty.
    body = reply.body_text.value_or(reply.challenges.empty() && !reply.location ? reason_phrase(plan.status) + "\n"
                                                                                : std::string{});
    own.emplace_back("Content-Type", reply.body_type);
    if (reply.location) own.emplace_back("Location", *reply.location);
    for (const auto& challenge : reply.challenges) own.emplace_back("WWW-Authenticate", challenge);
  } else if (content == nullptr) {
    plan.status = 404;
    body = "Not Found\n";
    own.emplace_back("Content-Type", "text/plain");
  } else {
    const std::string& bytes = *content->bytes;
    const std::uint64_t total = bytes.size();
    own.emplace_back("Content-Type", content->content_type);
    if (content->ranges) own.emplace_back("Accept-Ranges", "bytes");
    if (!content->etag.empty()) own.emplace_back("ETag", quoted_etag(*content));
    if (!content->last_modified.empty()) own.emplace_back("Last-Modified", content->last_modified);

    const bool use_range =
        content->ranges && !reply.range_ignored && request.range && if_range_passes(request, *content);
    // Tested before the range, so a revalidation that matches gets 304 even when it also asks for
    // a range.
    if (not_modified(request, *content)) {
      plan.status = 304;
    } else if (!use_range) {
      plan.status = 200;
      body = bytes;
    } else if (const auto resolved = resolve_range(*request.range, total); resolved.fit == RangeFit::unsatisfiable) {
      plan.status = 416;
      own.emplace_back("Content-Range", "bytes */" + std::to_string(total));
    } else {
      plan.status = 206;
      Span span = resolved.span;
      const std::uint64_t length = span.end - span.begin;
      // Only the position is changed; the length stays that of the real range. With 1000 bytes, a
      // request for 100-199 and a claimed start of 150, the field says 150-249 and the body starts
      // at 150. A claimed start of 950 would end at 1050, so the field says 950-1049 while the
      // body holds bytes 100-199.
      if (reply.claimed_range_start) {
        span.begin = *reply.claimed_range_start;
        span.end = span.begin + length;
      }
      const std::uint64_t claimed_total = reply.claimed_range_total.value_or(total);
      own.emplace_back("Content-Range", "bytes " + std::to_string(span.begin) + "-" +
                                            std::to_string(span.begin + length - 1) + "/" +
                                            std::to_string(claimed_total));
      // Bytes from the claimed start where the content has them, else the asked ones.
      if (span.end > total) span = resolved.span;
      body = bytes.substr(static_cast<std::size_t>(span.begin), static_cast<std::size_t>(length));
    }
  }

  if (reply.gzipped) {
    // The range was cut from the plain bytes, so gzip covers just that part, and the lengths below
    // count compressed bytes.
    body = gzip_compress(body);
    own.emplace_back("Content-Encoding", "gzip");
  }
  if (reply.chunk_size != 0) {
    // Chunk framing becomes part of the body, so cut, stall and reset positions count it too: with
    // 2-byte chunks, a cut at 3 sends only the first size line.
    body = chunk_encode(body, reply.chunk_size);
    own.emplace_back("Transfer-Encoding", "chunked");
  } else if (!has_no_body(plan.status)) {
    // The full length is announced even if fewer bytes will be sent, which is how the client can
    // tell that the body was cut short.
    own.emplace_back("Content-Length", std::to_string(body.size()));
  }

  plan.close_after = reply.closes || !wants_keep_alive(request);
  // If several are set, a cut wins over a stall and a stall over a reset. Positions past the end
  // are clamped to the body size.
  if (reply.cut_at) {
    plan.send_bytes = std::min(*reply.cut_at, body.size());
    plan.end = BodyEnd::cut;
  } else if (reply.stall_at) {
    plan.send_bytes = std::min(*reply.stall_at, body.size());
    plan.end = BodyEnd::stall;
  } else if (reply.reset_at) {
    plan.send_bytes = std::min(*reply.reset_at, body.size());
    plan.end = BodyEnd::reset;
  } else {
    plan.send_bytes = body.size();
  }
  // After a partial body the client still expects the rest and would read a following response as
  // part of it.
  if (plan.end != BodyEnd::complete) plan.close_after = true;
  if (plan.close_after) own.emplace_back("Connection", "close");

  plan.headers = merge_headers(std::move(own), reply);
  // A body whose length is not given ends when the connection closes.
  if (!find_header(plan.headers, "Content-Length") && reply.chunk_size == 0 && !has_no_body(plan.status)) {
    // This can be judged only after merging, since the reply may have removed Content-Length.
    plan.close_after = true;
  }
  plan.trickle_rate = reply.trickle_rate;
  plan.gate = reply.gate;
  // Cleared last, so the fields, including Content-Length, are those of the same request made with
  // GET.
  if (request.method == "HEAD") {
    body.clear();
    plan.send_bytes = 0;
  }
  plan.body = std::move(body);
  return plan;
}

std::string serialize_head(const ResponsePlan& plan) {
  std::string head = "HTTP/1.1 " + std::to_string(plan.status) + " " + reason_phrase(plan.status) + "\r\n";
  for (const auto& [name, value] : plan.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace nuvex::testing::http_server::detail
