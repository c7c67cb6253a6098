#pragma once

#include <expected>
#include <functional>
#include <stop_token>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {

// What a link holds, asked before it becomes a download (`Engine::probe`): one opening request
// (two when the first ranged answer is unusable) through a context and fetcher that die with the
// call; the answer's body is never read. The request's own destination name, when not blank,
// replaces the server's (sanitized). An address that does not parse gives `InvalidUrl` with the
// URL parser's reason, other schemes than http and https `InvalidUrl` "unsupported scheme {}"
// (each naming the address), a server's status `Http` naming the address; another kind's link (ftp, ftps) is answered by the link probe that
// kind installed (`install_link_probe`), `Unsupported` "FTP downloads are not available yet" while
// none is. A stop of `stop` ends the probe with `Paused` or `Cancelled` by its reason.
std::expected<RemoteInfo, records::EngineError> probe(const core::Engine& engine,
                                                      const records::DownloadRequest& request,
                                                      const core::JobStopSource& stop);
std::expected<RemoteInfo, records::EngineError> probe(const core::Engine& engine,
                                                      const records::DownloadRequest& request);

// One try of the probe of an HTTP(S) link, its failure with the retry class the retry rule reads,
// for a caller that applies the rule itself (vandu-fetch's one-piece mode). Another kind's link
// gives `Unsupported` "not an HTTP(S) address: <address>", class 3.
std::expected<RemoteInfo, FetchError> probe_http_once(const core::Engine& engine,
                                                      const records::DownloadRequest& request, std::stop_token stop);

// The link probe of a source kind other than HTTP.
using LinkProbe = std::function<std::expected<RemoteInfo, records::EngineError>(
    const core::Engine&, const records::DownloadRequest&, const core::JobStopSource&)>;

// Installs (or replaces) the link probe of a kind for the whole process; the program's registry of
// source kinds does it when it installs the kind's transfer. HTTP's own probe is not replaced.
void install_link_probe(core::SourceKindId kind, LinkProbe probe);

}  // namespace nuvex::engine::http
