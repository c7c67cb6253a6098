/*
 * Builds the description of one scripted answer; nothing is sent from here. The factories start
 * from a default Reply and fill in what replaces the content, while the modifiers set one aspect
 * and return the same object so that calls chain. The results stay in public fields that the
 * server reads later. Scalar settings are overwritten by a repeated call, whereas added and
 * removed headers accumulate.
 */
#include "testing/http_server/reply.hpp"

#include <utility>

namespace nuvex::testing::http_server {

Reply Reply::with_status(int code, std::optional<std::string> body) {
  Reply reply;
  reply.status_code = code;
  reply.body_text = std::move(body);
  return reply;
}

Reply Reply::text(std::string body, std::string content_type) {
  Reply reply;
  reply.status_code = 200;
  reply.body_text = std::move(body);
  reply.body_type = std::move(content_type);
  return reply;
}

Reply Reply::html_page(std::string page) { return text(std::move(page), "text/html; charset=utf-8"); }

Reply Reply::redirect_to(std::string location, int code) {
  Reply reply;
  reply.status_code = code;
  reply.location = std::move(location);
  // An empty string is a body that was set, unlike nullopt, which with_status() uses to ask for
  // the reason phrase.
  reply.body_text = "";
  return reply;
}

Reply Reply::challenge(std::vector<std::string> www_authenticate, int code) {
  Reply reply;
  reply.status_code = code;
  reply.challenges = std::move(www_authenticate);
  return reply;
}

Reply Reply::reset_connection() {
  Reply reply;
  reply.reset_first = true;
  return reply;
}

Reply Reply::no_answer() {
  Reply reply;
  reply.hold_first = true;
  return reply;
}

Reply& Reply::header(std::string name, std::string value) {
  // Appends even when the name is already there, so two calls with one name keep both values in
  // order.
  added_headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Reply& Reply::without_header(std::string name) {
  removed_headers.push_back(std::move(name));
  return *this;
}

Reply& Reply::retry_after(std::string value) { return header("Retry-After", std::move(value)); }

Reply& Reply::ignore_range() {
  range_ignored = true;
  return *this;
}

Reply& Reply::content_range_start(std::uint64_t start) {
  claimed_range_start = start;
  return *this;
}

Reply& Reply::content_range_total(std::uint64_t total) {
  claimed_range_total = total;
  return *this;
}

Reply& Reply::cut_after(std::size_t body_bytes) {
  // Zero is a real setting here, distinct from an unset optional: cut_after(0) asks for a cut
  // before any body byte.
  cut_at = body_bytes;
  return *this;
}

Reply& Reply::stall_after(std::size_t body_bytes) {
  stall_at = body_bytes;
  return *this;
}

Reply& Reply::reset_after(std::size_t body_bytes) {
  reset_at = body_bytes;
  return *this;
}

Reply& Reply::trickle(std::size_t bytes_per_second) {
  trickle_rate = bytes_per_second;
  return *this;
}

Reply& Reply::gate_after(std::size_t body_bytes, std::size_t number) {
  // There is one gate per reply, so a second call replaces the first.
  gate = ReplyGate{body_bytes, number};
  return *this;
}

Reply& Reply::gzip() {
  gzipped = true;
  return *this;
}

Reply& Reply::chunked(std::size_t size) {
  // A chunk_size of 0 means "not chunked", so a requested size of 0 becomes 1 and the reply stays
  // chunked.
  chunk_size = size == 0 ? 1 : size;
  return *this;
}

Reply& Reply::close_connection() {
  closes = true;
  return *this;
}

Reply& Reply::unless_authorized(std::string value) {
  accepted_authorization = std::move(value);
  return *this;
}

}  // namespace nuvex::testing::http_server
