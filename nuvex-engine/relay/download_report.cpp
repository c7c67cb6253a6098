#include "nuvex-engine/relay/download_report.hpp"

#include <cmath>
#include <limits>

#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/offload.hpp"

namespace nuvex::engine::relay {
namespace {

std::optional<double> finite(std::optional<double> value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}

// Seconds as whole milliseconds: negative (or not a number) gives 0, too large the largest value.
std::uint64_t millis_of(double secs) {
  const double ms = secs * 1000;
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ms);
}

std::optional<std::string> idle_sentence(const std::string& download_id, const RelayDownload& record,
                                         const ReportContext& context) {
  if (record.finished_at) return std::nullopt;
  for (const auto& [id, chunk] : record.chunks) {
    if (!is_final(chunk.state)) return std::nullopt;
  }
  if (!context.phone_ready) return std::string(kIdleNotReady);
  if (context.state.disabled.contains(download_id)) return std::string(kRelayStoppedForDownload);
  if (chunk_size_for(context.state, download_id, context.fresh_status) == 0) return std::string(kIdlePcSooner);
  return std::string(kIdleStarting);
}

RelayChunkReport chunk_report(std::uint64_t id, const RelayChunk& chunk) {
  return RelayChunkReport{.id = id,
                          .start = chunk.start,
                          .end = chunk.end == 0 ? 0 : chunk.end - 1,
                          .state = chunk.state,
                          .phase = chunk.phase,
                          .downloaded = chunk.phone_bytes,
                          .delivered = chunk.received,
                          .retries = chunk.retries,
                          .stalls = chunk.stalls,
                          .reason = chunk.error};
}

}  // namespace

RelayDownloadReport relay_download_report(const std::string& download_id, const RelayDownload& record,
                                          const ReportContext& context) {
  static const RelayCounters kNoCounters;
  const RelayCounters& c = record.counters ? *record.counters : kNoCounters;
  const std::uint64_t written = record.written();
  const std::uint64_t phone = c.phone_bytes.load();
  const std::uint64_t pc_bytes = floored_difference(written, phone);

  RelayDownloadReport report;
  report.id = download_id;
  report.item_id = record.item_id;
  report.file_name = record.file_name;
  report.total_size = record.total_size;
  report.state = record.phase;
  report.error = record.error;
  report.committed_bytes = std::min(written, record.total_size);
  report.phone_acked = phone;
  report.pc_bytes = pc_bytes;
  report.phone_bytes = phone;
  report.elapsed_ms = millis_since(record.started_at, record.finished_at.value_or(context.now));

  RelayAccounting& a = report.accounting;
  bool phone_busy = false;
  for (const auto& [id, chunk] : record.chunks) {
    if (chunk.state != ChunkState::failed) report.phone_assigned += chunk.end > chunk.start ? chunk.end - chunk.start : 0;
    a.phone_retries += chunk.retries;
    a.stalls += chunk.stalls;
    a.url_refreshes += chunk.refreshes;
    phone_busy = phone_busy || chunk.state == ChunkState::assigned || chunk.state == ChunkState::downloading;
    if (report.chunks.size() < kReportedChunks) report.chunks.push_back(chunk_report(id, chunk));
  }
  a.phone_chunks = c.committed_chunks.load();
  a.phone_bytes = phone;
  a.pc_bytes = pc_bytes;
  a.duplicate_bytes = floored_difference(c.relay_received.load(), phone);
  a.rejected_chunks = c.rejected_chunks.load();
  a.reassigned = record.reassigned;
  a.verify_failures = c.verify_failures.load();

  if (!record.finished_at) {
    report.speeds = RelaySpeeds{.pc = finite(record.pc_rate),
                                .phone_commit = finite(record.phone_rate),
                                .phone_mobile = phone_busy ? finite(context.mobile_bps) : std::nullopt};
  }

  report.timing = RelayTiming{.usb_ms = c.usb_nanos.load() / 1000000,
                              .usb_bytes = c.usb_bytes.load(),
                              .verify_ms = c.verify_nanos.load() / 1000000,
                              .write_ms = c.write_nanos.load() / 1000000,
                              .queue_ms = record.queue_ms,
                              .phone_download_ms = record.phone_download_ms,
                              .discover_ms = record.discover_ms,
                              .waiting_for_phone_ms = millis_of(record.waiting_for_phone_secs),
                              .pc_active_ms = millis_of(record.pc_active_secs)};
  report.time_saved = record.report;
  report.phone_idle = idle_sentence(download_id, record, context);
  report.releases.assign(record.errors.begin(), record.errors.end());
  return report;
}

}  // namespace nuvex::engine::relay
