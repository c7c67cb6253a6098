/*
 * Builds the registry in layers: the HTTP kinds first, FTP added to the same registry, then the
 * stream download on top. The relay seat is moved down the chain and is used by the HTTP layer
 * alone.
 */
#include "nuvex-engine/transfer/source_kinds.hpp"

#include "nuvex-engine/ftp/ftp_link_probe.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/media/job/stream_job.hpp"
#include "nuvex-engine/transfer/ftp_transfer.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"

namespace nuvex::engine::transfer {

core::SourceKindRegistry segmented_source_kinds(std::optional<RelaySeat> relay) {
  core::SourceKindRegistry registry = http_source_kinds(std::move(relay));
  (void)registry.install(core::SourceKindId::Ftp, core::SegmentedFactory([] { return std::make_unique<FtpTransfer>(); }));
  // The probe is handed to the http module and not to `registry`, so this call has an effect
  // beyond the value returned.
  http::install_link_probe(core::SourceKindId::Ftp, [](const core::Engine& engine, const records::DownloadRequest& request,
                                                       const core::JobStopSource& stop) {
    return ftp::probe_ftp_link(engine, request, stop);
  });
  return registry;
}

core::SourceKindRegistry engine_source_kinds(std::optional<RelaySeat> relay) {
  core::SourceKindRegistry registry = segmented_source_kinds(std::move(relay));
  media::install_stream_download(registry);
  return registry;
}

}  // namespace nuvex::engine::transfer
