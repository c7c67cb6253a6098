#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/http/client/http_context.hpp"

// One request to the hub's JSON interface and the reading of its answer.
namespace nuvex::core::hub {

// The cap on a successful answer's body and the bound on the whole call.
inline constexpr std::uint64_t kHubAnswerLimit = 32u * 1024 * 1024;
inline constexpr std::chrono::milliseconds kHubCallLimit{30'000};

// What one call works from: the caller's settings snapshot, the user's variables (where the token
// may come from), the HTTP side (http_defaults_from_settings) and the whole-call bound.
struct HubFetch {
  const settings::Settings& settings;
  const platform::Environment& env;
  engine::http::HttpDefaults http;
  std::chrono::milliseconds limit = kHubCallLimit;
};

// One GET of `url` with "Accept: application/json" and, when `with_token` and a token is found
// and `may_carry_token` allows it, "Authorization: Bearer …"; proxy and HTTP version from the
// snapshot. Gives the body of a 2xx answer, or a code: "hf:notFound" for an address that does not
// parse (nothing sent), "hf:network" for no answer (logged "Hugging Face: …", except when the
// whole-call bound ended it), or the classification of any other status (logged with the status,
// the readable "x-error-code" or "-" and the address path only). Never repeats.
std::expected<std::string, std::string> fetch_hub_body(const HubFetch& fetch, std::string_view url, bool with_token);

// Logs "Hugging Face sent something unexpected: {why}" and gives "hf:server".
std::string unexpected_hub_answer(std::string_view why);

// fetch_hub_body read as the record T by the codec's rules (unknown keys skipped, strict types, a
// repeated key an error); an unreadable body is "hf:server" after one warning.
template <typename T>
std::expected<T, std::string> fetch_hub_json(const HubFetch& fetch, std::string_view url, bool with_token) {
  auto body = fetch_hub_body(fetch, url, with_token);
  if (!body) return std::unexpected(std::move(body.error()));
  auto record = json::read_text<T>(*body);
  if (!record) return std::unexpected(unexpected_hub_answer(record.error().message()));
  return std::move(*record);
}

}  // namespace nuvex::core::hub
