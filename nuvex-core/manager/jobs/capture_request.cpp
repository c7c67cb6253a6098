/*
 * Turns a captured link into an engine request in two steps. The first writes what the link itself
 * says as a JSON value, free of any settings; the second reads that value back and adds the proxy,
 * the HTTP version and the model-hub authorisation from the settings it is given.
 */
#include "nuvex-core/manager/jobs/capture_request.hpp"

#include <string>
#include <utility>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/captured_headers.hpp"
#include "nuvex-core/manager/jobs/checksum_text.hpp"
#include "nuvex-core/manager/jobs/http_preference.hpp"
#include "nuvex-core/manager/jobs/hub_auth.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace records = engine::records;

// A captured text that could end a header line early is left out rather than sent.
std::optional<std::string> header_text(const std::optional<std::string>& text) {
  if (!text || capture::holds_line_break_or_nul(*text)) return std::nullopt;
  return text;
}

records::ConflictPolicy conflict_policy(settings::ConflictAction action) {
  return action == settings::ConflictAction::overwrite ? records::ConflictPolicy::Overwrite
                                                       : records::ConflictPolicy::Rename;
}

}  // namespace

json::Value request_value_for_capture(const LinkRecord& link) {
  auto address = url::Url::parse(text::trim(link.url));
  // An address that does not parse still gives a value, holding only the address as captured,
  // untrimmed.
  if (!address) return json::Value(json::Object{{"url", link.url}});

  records::DownloadRequest request;
  request.url = address->href();
  for (const std::string& mirror : link.mirrors) {
    // A mirror that does not parse is dropped without failing the request; the others keep their
    // order.
    if (auto parsed = url::Url::parse(mirror)) request.mirrors.push_back(parsed->href());
  }
  request.headers = capture::filter_captured_headers(link.headers);
  request.cookies = header_text(link.cookies);
  request.referer = header_text(link.referer);
  request.user_agent = header_text(link.user_agent);
  request.destination.dir = link.save_dir.value_or(std::filesystem::path());
  request.destination.file_name = link.file_name;
  request.destination.conflict = conflict_policy(link.conflict);
  // Matches in any letter case. For other methods the body is left out and the request keeps its
  // default method.
  if (text::ascii_lower(link.method) == "post") {
    request.method = records::HttpMethod::Post;
    request.body = link.body;
  }
  // A password without a user name is ignored; a user name without a password is sent with an
  // empty one.
  if (link.username && !link.username->empty()) {
    request.auth =
        records::Credentials{*link.username, link.password.value_or(std::string()), records::AuthScheme::Auto};
  }
  if (link.checksum) request.checksum = checksum_from_text(*link.checksum);

  auto value = json::write_value(request);
  if (!value) {
    log::warn(kLogTarget, "captured request cannot be written",
              {{"url", log::redact_url(request.url)}, {"error", value.error().message()}});
    return json::Value();
  }
  return std::move(*value);
}

std::optional<records::DownloadRequest> request_for_capture(const LinkRecord& link,
                                                            const settings::Settings& settings) {
  auto request = json::read_value<records::DownloadRequest>(request_value_for_capture(link));
  if (!request) return std::nullopt;
  request->proxy = proxy_from_settings(settings.proxy);
  request->http = http_preference(settings.connection.http_version);
  // Taken before the request is moved into apply_hub_auth, because the warning below still needs
  // the address.
  const std::string shown_url = log::redact_url(request->url);
  auto authorised = apply_hub_auth(std::move(*request), settings);
  if (!authorised) {
    log::warn(kLogTarget, "model-hub authorisation failed",
              {{"url", shown_url}, {"error", authorised.error().message}});
    // A failed authorisation gives no request at all, rather than one that goes out without it.
    return std::nullopt;
  }
  return std::move(*authorised);
}

}  // namespace nuvex::core::manager::jobs
