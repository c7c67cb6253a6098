#include "nuvex-engine/http/client/http_response.hpp"

#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/detail/curl_exchange.hpp"

namespace nuvex::engine::http {

HttpResponse HttpResponse::detached(std::uint16_t status, std::string url, HeaderMap headers, std::string body) {
  HttpResponse response;
  response.status_ = status;
  response.url_ = std::move(url);
  response.headers_ = std::move(headers);
  response.version_ = HttpVersion::Http11;
  response.detached_body_ = std::move(body);
  return response;
}

HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;
HttpResponse::~HttpResponse() = default;

std::optional<std::uint64_t> HttpResponse::content_length() const {
  for (const std::string_view coding : headers_.values("transfer-encoding")) {
    if (detail::ascii_lower(coding).find("chunked") != std::string::npos) return std::nullopt;
  }
  const auto values = headers_.values("content-length");
  if (values.empty()) return std::nullopt;
  std::optional<std::uint64_t> length;
  for (const std::string_view v : values) {
    const auto n = detail::parse_decimal(detail::trim(v));
    if (!n || detail::trim(v).starts_with('+') || (length && *length != *n)) return std::nullopt;
    length = n;
  }
  return length;
}

std::expected<std::optional<std::string>, ClientError> HttpResponse::next_chunk(std::stop_token stop) {
  if (!transfer_) {
    if (detached_body_ && !detached_body_->empty()) {
      std::string piece = std::move(*detached_body_);
      detached_body_.reset();
      return piece;
    }
    return std::nullopt;
  }
  detail::CurlExchange& t = *transfer_;
  auto take = [&t]() -> std::string {
    std::string piece = std::move(t.buffer);
    t.buffer.clear();
    // libcurl hands the held piece back through the write callback, possibly right here.
    t.resume_held();
    return piece;
  };
  if (!t.buffer.empty()) return take();
  t.resume_held();  // a piece held back by next_chunk_into's room comes to the buffer
  if (!t.buffer.empty()) return take();
  if (t.ended) {
    if (auto failed = t.failure()) return std::unexpected(*failed);
    t.finish();
    return std::nullopt;
  }
  auto failed = t.run_until([&t] { return !t.buffer.empty(); }, stop);
  if (!t.buffer.empty()) return take();
  if (failed) return std::unexpected(std::move(*failed));
  t.finish();
  return std::nullopt;
}

std::expected<bool, ClientError> HttpResponse::next_chunk_into(const BodySink& sink, std::stop_token stop,
                                                               std::size_t room) {
  if (!transfer_) {
    if (detached_body_ && !detached_body_->empty()) {
      sink(*detached_body_);
      detached_body_.reset();
      return true;
    }
    return false;
  }
  detail::CurlExchange& t = *transfer_;
  // A piece buffered by an earlier next_chunk goes first, so the order of the bytes holds.
  auto hand_over_buffer = [&t, &sink] {
    sink(t.buffer);
    t.buffer.clear();
    t.resume_held();  // with no sink set, a held piece goes to the buffer for the next call
  };
  if (!t.buffer.empty()) {
    hand_over_buffer();
    return true;
  }
  if (t.ended) {
    if (auto failed = t.failure()) return std::unexpected(*failed);
    t.finish();
    return false;
  }
  t.sink = &sink;
  t.sink_room = room;
  t.sink_taken = 0;
  t.delivered = false;
  t.resume_held();  // the piece held at the last call's room goes to the sink first
  std::optional<ClientError> failed;
  if (!t.delivered) failed = t.run_until([&t] { return t.delivered || !t.buffer.empty(); }, stop);
  t.sink = nullptr;
  if (t.delivered) return true;
  if (!t.buffer.empty()) {
    hand_over_buffer();
    return true;
  }
  if (failed) return std::unexpected(std::move(*failed));
  t.finish();
  return false;
}

}  // namespace nuvex::engine::http
