/*
 * Turns a stored item into what its job starts from. The stored JSON is read first, the item's and
 * the settings' values are laid over it, and the hub step then takes the request and may refuse
 * it; a stream job's request is copied from that result. Unreadable data is treated by its weight:
 * a bad request ends the start, while a bad variant, checksum text or resume state is passed over.
 */
#include "nuvex-core/manager/jobs/engine_request.hpp"

#include <utility>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/jobs/checksum_text.hpp"
#include "nuvex-core/manager/jobs/http_preference.hpp"
#include "nuvex-core/manager/jobs/hub_auth.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-core/manager/placement/extension.hpp"

namespace nuvex::core::manager::jobs {

namespace records = engine::records;

std::expected<records::DownloadRequest, StartError> rebuild_engine_request(const store::DownloadItem& item,
                                                                           const settings::Settings& settings,
                                                                           const platform::Environment& env) {
  if (!item.request) return std::unexpected(StartError{"missing request", std::nullopt});
  auto read = json::read_value<records::DownloadRequest>(*item.request);
  if (!read) return std::unexpected(StartError{"invalid stored request", read.error().message()});
  records::DownloadRequest request = std::move(*read);

  request.destination.dir = item.save_dir;
  const bool named = request.destination.file_name.has_value();
  // An item named "a.zip" with 500 bytes downloaded keeps that name even when the stored request
  // named no file, so the job goes on under the name it already has.
  if (!item.file_name.empty() && (named || item.downloaded > 0 || item.final_url)) {
    request.destination.file_name = item.file_name;
  }
  request.expect_file = placement::has_known_file_extension(item.file_name);
  request.connections = item.connections == 0 ? 1 : item.connections;
  request.speed_limit = item.speed_limit;
  request.proxy = proxy_from_settings(settings.proxy);
  request.use_server_timestamp = settings.downloads.use_server_timestamp;
  request.max_retries = settings.downloads.max_retries;
  request.http = http_preference(settings.connection.http_version);
  // The item's text replaces the stored request's checksum only when it reads; otherwise the
  // stored one stays. This has to come before the switch below, which clears whichever of the two
  // was set.
  if (item.checksum) {
    if (auto checksum = checksum_from_text(*item.checksum)) request.checksum = std::move(checksum);
  }
  // "Verify checksums when known" off: a known checksum is not checked, so it cannot fail the file.
  if (!settings.downloads.verify_checksums) request.checksum.reset();
  // The request is moved away here and holds nothing dependable until the result is assigned back,
  // so no line in between may read it.
  auto authorised = apply_hub_auth(std::move(request), settings, env);
  if (!authorised) return std::unexpected(StartError{authorised.error().message, std::nullopt});
  request = std::move(*authorised);
  // The request's own user agent wins over the settings'. With neither, the field stays unset.
  if (!request.user_agent && !settings.connection.user_agent.empty()) {
    request.user_agent = settings.connection.user_agent;
  }
  request.relay_item = item.id;
  return request;
}

// Copies just the fields listed, so a further field the stream job should receive has to be added
// here.
engine::core::StreamJobRequest stream_request_from(const records::DownloadRequest& request,
                                                   const store::DownloadItem& item) {
  engine::core::StreamJobRequest out;
  out.url = request.url;
  out.speed_limit = request.speed_limit;
  out.headers = request.headers;
  out.cookies = request.cookies;
  out.referer = request.referer;
  out.user_agent = request.user_agent;
  out.proxy = request.proxy;
  out.destination = request.destination;
  out.connections = request.connections;
  out.max_retries = request.max_retries;
  // Every kind but dash counts as HLS, so the decision that the item is a stream at all belongs
  // before this call.
  out.format = item.kind == records::DownloadKind::dash ? engine::core::StreamFormat::Dash
                                                        : engine::core::StreamFormat::Hls;
  out.remux = true;
  if (item.request) {
    // Looked up in the raw stored JSON, not in the rebuilt request; without a readable one,
    // out.variant keeps its default.
    if (const json::Value* variant = item.request->find("variant")) {
      if (auto chosen = records::VariantSelection::from_value(*variant)) out.variant = std::move(*chosen);
    }
  }
  return out;
}

std::optional<records::ResumeState> stored_resume_state(const store::DownloadItem& item) {
  if (!item.resume) return std::nullopt;
  auto read = json::read_value<records::ResumeState>(*item.resume);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace nuvex::core::manager::jobs
