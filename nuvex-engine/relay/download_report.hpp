#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/relay/download_status.hpp"
#include "nuvex-engine/relay/relay_state.hpp"

// The per-download relay report the status snapshot lists for the pages, keys in this order.
namespace nuvex::engine::relay {

inline constexpr std::size_t kReportedChunks = 64;

constexpr auto json_record(std::type_identity<SavingsReport>) {
  using json::field;
  return json::record<SavingsReport>(
      "RelaySavings", field("confidence", &SavingsReport::confidence),
      field("withoutSecs", &SavingsReport::without_secs).omitted_when_absent(), field("withSecs", &SavingsReport::with_secs),
      field("savedSecs", &SavingsReport::saved_secs).omitted_when_absent(),
      field("percent", &SavingsReport::percent).omitted_when_absent(),
      field("pcBaselineBps", &SavingsReport::pc_baseline_bps).omitted_when_absent());
}

struct RelaySpeeds {
  std::optional<double> pc;
  std::optional<double> phone_commit;
  std::optional<double> phone_mobile;
};
constexpr auto json_record(std::type_identity<RelaySpeeds>) {
  using json::field;
  return json::record<RelaySpeeds>("RelaySpeeds", field("pc", &RelaySpeeds::pc), field("phoneCommit", &RelaySpeeds::phone_commit),
                                   field("phoneMobile", &RelaySpeeds::phone_mobile));
}

struct RelayAccounting {
  std::uint64_t phone_chunks = 0;
  std::uint64_t phone_bytes = 0;
  std::uint64_t pc_bytes = 0;
  std::uint64_t duplicate_bytes = 0;
  std::uint64_t rejected_chunks = 0;
  std::uint64_t reassigned = 0;
  std::uint64_t phone_retries = 0;
  std::uint64_t stalls = 0;
  std::uint64_t url_refreshes = 0;
  std::uint64_t verify_failures = 0;
};
constexpr auto json_record(std::type_identity<RelayAccounting>) {
  using json::field;
  using A = RelayAccounting;
  return json::record<A>("RelayAccounting", field("phoneChunks", &A::phone_chunks), field("phoneBytes", &A::phone_bytes),
                         field("pcBytes", &A::pc_bytes), field("duplicateBytes", &A::duplicate_bytes),
                         field("rejectedChunks", &A::rejected_chunks), field("reassigned", &A::reassigned),
                         field("phoneRetries", &A::phone_retries), field("stalls", &A::stalls),
                         field("urlRefreshes", &A::url_refreshes), field("verifyFailures", &A::verify_failures));
}

struct RelayTiming {
  std::uint64_t usb_ms = 0;
  std::uint64_t usb_bytes = 0;
  std::uint64_t verify_ms = 0;
  std::uint64_t write_ms = 0;
  std::uint64_t queue_ms = 0;
  std::uint64_t phone_download_ms = 0;
  std::uint64_t discover_ms = 0;
  std::uint64_t waiting_for_phone_ms = 0;
  std::uint64_t pc_active_ms = 0;
};
constexpr auto json_record(std::type_identity<RelayTiming>) {
  using json::field;
  using T = RelayTiming;
  return json::record<T>("RelayTiming", field("usbMs", &T::usb_ms), field("usbBytes", &T::usb_bytes),
                         field("verifyMs", &T::verify_ms), field("writeMs", &T::write_ms), field("queueMs", &T::queue_ms),
                         field("phoneDownloadMs", &T::phone_download_ms), field("discoverMs", &T::discover_ms),
                         field("waitingForPhoneMs", &T::waiting_for_phone_ms), field("pcActiveMs", &T::pc_active_ms));
}

struct RelayChunkReport {
  std::uint64_t id = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // the last byte, inclusive
  std::string worker = "phone";
  ChunkState state = ChunkState::assigned;
  std::string phase;
  std::uint64_t downloaded = 0;
  std::uint64_t delivered = 0;
  std::uint64_t retries = 0;
  std::uint64_t stalls = 0;
  std::optional<std::string> reason;
};
constexpr auto json_record(std::type_identity<RelayChunkReport>) {
  using json::field;
  using C = RelayChunkReport;
  return json::record<C>("RelayChunkReport", field("id", &C::id), field("start", &C::start), field("end", &C::end),
                         field("worker", &C::worker), field("state", &C::state), field("phase", &C::phase),
                         field("downloaded", &C::downloaded), field("delivered", &C::delivered),
                         field("retries", &C::retries), field("stalls", &C::stalls), field("reason", &C::reason));
}

struct RelayDownloadReport {
  std::string id;
  std::optional<std::string> item_id;
  std::string file_name;
  std::uint64_t total_size = 0;
  RelayDownloadPhase state = RelayDownloadPhase::downloading;
  std::optional<std::string> error;
  std::uint64_t committed_bytes = 0;
  std::uint64_t phone_assigned = 0;
  std::uint64_t phone_acked = 0;
  std::uint64_t pc_bytes = 0;
  std::uint64_t phone_bytes = 0;
  std::uint64_t elapsed_ms = 0;
  RelaySpeeds speeds;
  RelayAccounting accounting;
  RelayTiming timing;
  std::optional<SavingsReport> time_saved;
  std::optional<std::string> phone_idle;
  std::vector<std::string> releases;
  std::vector<RelayChunkReport> chunks;
};
constexpr auto json_record(std::type_identity<RelayDownloadReport>) {
  using json::field;
  using R = RelayDownloadReport;
  return json::record<R>("RelayDownloadReport", field("id", &R::id), field("itemId", &R::item_id),
                         field("fileName", &R::file_name), field("totalSize", &R::total_size), field("state", &R::state),
                         field("error", &R::error), field("committedBytes", &R::committed_bytes),
                         field("phoneAssigned", &R::phone_assigned), field("phoneAcked", &R::phone_acked),
                         field("pcBytes", &R::pc_bytes), field("phoneBytes", &R::phone_bytes),
                         field("elapsedMs", &R::elapsed_ms), field("speeds", &R::speeds),
                         field("accounting", &R::accounting), field("timing", &R::timing),
                         field("timeSaved", &R::time_saved), field("phoneIdle", &R::phone_idle),
                         field("releases", &R::releases), field("chunks", &R::chunks));
}

// What the status snapshot knows beside the record: the locked relay state, its monotonic now,
// the active phone's fresh status (null when none), its `mobileBps` and whether it may take work.
struct ReportContext {
  const RelayState& state;
  Instant now;
  const json::Value* fresh_status = nullptr;
  std::optional<double> mobile_bps;
  bool phone_ready = false;
};

// The sentences of an idle phone (beside `kRelayStoppedForDownload`).
inline constexpr std::string_view kIdleNotReady = "Phone not ready (see Phone connection)";
inline constexpr std::string_view kIdlePcSooner = "The PC finishes the rest sooner on its own";
inline constexpr std::string_view kIdleStarting = "Starting";

// The report of one download record; changes nothing.
RelayDownloadReport relay_download_report(const std::string& download_id, const RelayDownload& record,
                                          const ReportContext& context);

}  // namespace nuvex::engine::relay
