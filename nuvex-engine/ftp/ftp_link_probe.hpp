#pragma once

#include <expected>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/ftp/ftp_session.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::ftp {

// The engine's link probe of an ftp or ftps link (`http::probe` hands such links here): one
// `probe_ftp` attempt, then QUIT. Size, name (the request's own destination name when not blank,
// sanitized), content type, modification time and whether ranges work, as a `RemoteInfo`. A stop
// of `stop` gives Paused or Cancelled by its reason.
std::expected<http::RemoteInfo, records::EngineError> probe_ftp_link(const core::Engine& engine,
                                                                     const records::DownloadRequest& request,
                                                                     const core::JobStopSource& stop,
                                                                     const FtpNetwork& network = FtpNetwork{});

}  // namespace nuvex::engine::ftp
