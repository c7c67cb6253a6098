/*
 * Runs one GET against the hub and turns its outcome into a body or a short error code.
 * fetch_hub_body parses the address, has hub_request build the request, and runs it through
 * fetch_within, where a watcher enforces the time limit. Whether the token was really sent travels
 * from hub_request to classify_hub_error, because a 401 means something different in each case.
 */
#include "nuvex-core/hub_api/fetch_hub_json.hpp"

#include <atomic>

#include <fmt/format.h>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/hub/hub_token.hpp"
#include "nuvex-core/hub/log_target.hpp"
#include "nuvex-core/hub/token_transport.hpp"
#include "nuvex-core/hub_api/hub_error.hpp"
#include "nuvex-core/manager/jobs/http_preference.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-engine/http/small_fetch.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::hub {

namespace {

using engine::records::EngineError;

engine::records::DownloadRequest hub_request(const HubFetch& fetch, const url::Url& address, bool with_token,
                                             bool& token_sent) {
  engine::records::DownloadRequest request;
  request.url = address.href();
  request.proxy = manager::jobs::proxy_from_settings(fetch.settings.proxy);
  request.http = manager::jobs::http_preference(fetch.settings.connection.http_version);
  request.headers.emplace_back("Accept", "application/json");
  // Cleared before the early returns below, so it is true only when the Authorization header was
  // added.
  token_sent = false;
  if (!with_token) return request;
  auto token = hub_token(fetch.settings.hugging_face, fetch.env);
  if (!token) return request;
  // The request still goes out, only without the token, so whatever the hub shows to anyone can
  // still be read.
  if (!may_carry_token(address)) {
    log::warn(kLogTarget, "hub token withheld: the address is plain http to a host that is not loopback",
              {{"path", address.pathname()}});
    return request;
  }
  request.headers.emplace_back("Authorization", "Bearer " + token->token);
  token_sent = true;
  return request;
}

// The fetch under the whole-call bound: a watcher stops it when the bound passes first.
struct BoundedAnswer {
  std::expected<engine::http::SmallResponse, EngineError> answer;
  bool timed_out = false;
};

BoundedAnswer fetch_within(const HubFetch& fetch, const engine::records::DownloadRequest& request) {
  std::stop_source stop;
  std::atomic<bool> timed_out{false};
  const concurrency::Clock& clock = concurrency::steady_clock();
  // Fixed before the watcher starts, so the time to start it counts toward the limit.
  const auto deadline = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(fetch.limit);
  // The watcher uses this function's locals by reference, so it must have ended before the
  // function returns; the wait below sees to that.
  auto watcher = concurrency::spawn_scoped("hub deadline", kLogTarget, [&](std::stop_token own) {
    if (concurrency::sleep_until(clock, deadline, own)) {
      // Set before the stop is requested, so a fetch that ends because of this stop finds the flag
      // already true.
      timed_out.store(true);
      stop.request_stop();
    }
  });
  // Without a watcher nothing would bound the call, so the fetch is not started.
  if (!watcher) return {std::unexpected(EngineError::internal(watcher.error().message)), false};
  auto answer = engine::http::fetch_small_response(fetch.http, request, kHubAnswerLimit, stop.get_token());
  // Ends the watcher's sleep early; otherwise the wait would last until the deadline. The flag is
  // read only after the wait, when it can no longer change. It may be true beside a good answer if
  // the deadline passed just as the fetch ended, so the caller looks at it only on failure.
  watcher->request_stop();
  (void)watcher->wait();
  return {std::move(answer), timed_out.load()};
}

std::string answered_path(const engine::http::SmallResponse& response, const url::Url& asked) {
  // The final address can differ from the asked one after a redirect. Only the path is given,
  // which keeps a query out of the log.
  if (auto final_address = url::Url::parse(response.final_url)) return final_address->pathname();
  return asked.pathname();
}

}  // namespace

std::string unexpected_hub_answer(std::string_view why) {
  log::warn(kLogTarget, fmt::format("Hugging Face sent something unexpected: {}", why));
  return std::string(code(HubErrorKind::Server));
}

std::expected<std::string, std::string> fetch_hub_body(const HubFetch& fetch, std::string_view url, bool with_token) {
  auto address = url::Url::parse(url);
  if (!address) return std::unexpected(std::string(code(HubErrorKind::NotFound)));
  bool token_sent = false;
  const auto request = hub_request(fetch, *address, with_token, token_sent);
  auto [answer, timed_out] = fetch_within(fetch, request);
  if (!answer) {
    if (!timed_out) log::warn(kLogTarget, fmt::format("Hugging Face: {}", engine::records::short_text(answer.error())));
    return std::unexpected(std::string(kNetworkCode));
  }
  if (answer->status >= 200 && answer->status <= 299) return std::move(answer->body);
  std::optional<std::string_view> error_code;
  // The view points into the header held by `answer`, which lives until the function returns. An
  // unreadable value counts as no code and is logged as "-".
  if (const std::string* header = answer->headers.first("x-error-code")) error_code = readable_error_code(*header);
  const HubErrorKind kind = classify_hub_error(answer->status, error_code, token_sent);
  log::info(kLogTarget, fmt::format("Hugging Face answered {} ({}) for {}", answer->status, error_code.value_or("-"),
                                    answered_path(*answer, *address)));
  return std::unexpected(std::string(code(kind)));
}

}  // namespace nuvex::core::hub
