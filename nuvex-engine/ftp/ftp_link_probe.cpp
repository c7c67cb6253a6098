/*
 * Finds out what an FTP link points to without downloading it: it parses and validates the
 * address, probes once with no retry of its own, quits the probe's connection and copies the
 * findings into the general remote-info record. A step that fails returns its own error, except
 * that a requested stop replaces a probe failure.
 */
#include "nuvex-engine/ftp/ftp_link_probe.hpp"

#include <utility>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/ftp/ftp_probe.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::ftp {

std::expected<http::RemoteInfo, records::EngineError> probe_ftp_link(const core::Engine& engine,
                                                                     const records::DownloadRequest& request,
                                                                     const core::JobStopSource& stop,
                                                                     const FtpNetwork& network) {
  auto address = core::parse_address(request.url);
  if (!address) return std::unexpected(std::move(address.error()));
  auto target = validate_ftp_url(engine, *address, request.auth);
  if (!target) return std::unexpected(std::move(target.error()));
  auto probed = probe_ftp(std::make_shared<const FtpTarget>(std::move(*target)), *address, stop.token(), network);
  if (auto* failure = std::get_if<segmented::FetchFailure>(&probed)) {
    // A failure met once a stop is requested falls through to the next check, which reports the
    // stop's reason instead of the probe's error.
    if (!stop.stop_requested()) return std::unexpected(std::move(failure->error));
  }
  if (!std::holds_alternative<FtpProbe>(probed)) {
    return std::unexpected(core::stop_error(core::reason_or_none(stop.reason())));
  }
  auto& probe = std::get<FtpProbe>(probed);
  // Gives up only the `connection` member; the probe's other fields are still read below.
  std::move(probe.connection).quit(stop.token());
  http::RemoteInfo info;
  info.total = probe.size;
  info.final_url = probe.url;
  info.file_name = probe.file_name;
  // A requested name made only of white space counts as absent, so the probe's name stays.
  const auto& own_name = request.destination.file_name;
  if (own_name && !text::trim(*own_name).empty()) info.file_name = naming::sanitize_file_name(*own_name);
  info.content_type = probe.content_type;
  info.last_modified = probe.last_modified;
  info.ranged = probe.resumable;
  info.accepts_ranges = probe.resumable;
  return info;
}

}  // namespace nuvex::engine::ftp
