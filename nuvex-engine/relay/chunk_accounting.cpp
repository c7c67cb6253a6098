#include "nuvex-engine/relay/chunk_accounting.hpp"

#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"
#include "nuvex-engine/relay/elapsed.hpp"

namespace nuvex::engine::relay {
namespace {

constexpr std::uint64_t kLargeHandback = 1048576;
constexpr double kHandbackWeight = 0.3;
constexpr std::uint64_t kLeastPcBytes = 4194304;
constexpr double kLeastBaselineSecs = 3;
constexpr std::uint64_t kMeasuredPcBytes = 33554432;
constexpr double kMeasuredBaselineSecs = 15;

RelayChunk* find_chunk(RelayState& state, const RangeKey& key, RelayDownload** record = nullptr) {
  auto found = state.downloads.find(key.first);
  if (found == state.downloads.end()) return nullptr;
  if (record != nullptr) *record = &found->second;
  auto chunk = found->second.chunks.find(key.second);
  return chunk == found->second.chunks.end() ? nullptr : &chunk->second;
}

void fail_chunk(RelayChunk& chunk, std::string_view reason) {
  chunk.state = ChunkState::failed;
  chunk.error = std::string(reason);
}

void hand_back(RelayLease& lease, std::string_view reason) {
  (void)lease.queue.try_send(HandedBack{std::string(reason)});  // full or closed: the message goes
}

void log_finish(const std::string& download_id, const RelayDownload& record, double with_secs) {
  if (!log::enabled(detail::kRelayLogTarget, log::Level::info)) return;
  const RelayCounters& c = *record.counters;
  const std::uint64_t phone = c.phone_bytes.load();
  log::info(detail::kRelayLogTarget, "relay download finished",
            {{"download", download_id},
             {"secs", with_secs},
             {"pc_bytes", record.pc_bytes()},
             {"phone_bytes", phone},
             {"phone_chunks", c.committed_chunks.load()},
             {"duplicate_bytes", floored_difference(c.relay_received.load(), phone)},
             {"rejected", c.rejected_chunks.load()},
             {"reassigned", record.reassigned},
             {"usb_ms", c.usb_nanos.load() / 1000000},
             {"verify_ms", c.verify_nanos.load() / 1000000},
             {"write_ms", c.write_nanos.load() / 1000000},
             {"waiting_for_phone_secs", record.waiting_for_phone_secs},
             {"queue_ms", record.queue_ms},
             {"phone_dl_ms", record.phone_download_ms},
             {"discover_ms", record.discover_ms}});
}

}  // namespace

std::uint64_t RelayDownload::outstanding() const {
  std::uint64_t sum = 0;
  for (const auto& [id, chunk] : chunks) {
    if (!is_final(chunk.state)) sum += chunk.missing();
  }
  return sum;
}

void RelayDownload::add_error(std::string reason) {
  errors.push_back(std::move(reason));
  while (errors.size() > kMaxErrors) errors.pop_front();
}

void begin_download(RelayState& state, Instant now, std::chrono::milliseconds record_kept, const std::string& download_id,
                    DownloadStart start) {
  std::erase_if(state.downloads, [&](const auto& entry) {
    return entry.second.finished_at && at_least_since(*entry.second.finished_at, now, record_kept);
  });
  RelayDownload record;
  if (auto old = state.downloads.find(download_id); old != state.downloads.end()) {
    record.pc_active_secs = old->second.pc_active_secs;
    record.waiting_for_phone_secs = old->second.waiting_for_phone_secs;
  }
  record.item_id = std::move(start.item_id);
  record.file_name = std::move(start.file_name);
  record.started_at = now;
  record.progress = std::move(start.progress);
  record.counters = start.counters ? std::move(start.counters) : std::make_shared<RelayCounters>();
  record.total_size = start.total_size;
  state.downloads.insert_or_assign(download_id, std::move(record));
}

concurrency::Receiver<RelayChunkMessage> open_lease(RelayState& state, Instant now, const RangeKey& key,
                                                    const json::Value& source, std::uint64_t start, std::uint64_t end) {
  auto [sender, receiver] = concurrency::make_bounded_channel<RelayChunkMessage>(kChunkQueueCapacity);
  state.sources.try_emplace(key.first, source);
  RelayLease lease(std::move(sender));
  lease.assigned_at = now;
  lease.last_progress_at = now;
  lease.start = start;
  lease.end = end;
  state.leases.insert_or_assign(key, std::move(lease));
  if (auto record = state.downloads.find(key.first); record != state.downloads.end()) {
    RelayChunk chunk;
    chunk.assigned_at = now;
    chunk.start = start;
    chunk.end = end;
    record->second.chunks.insert_or_assign(key.second, std::move(chunk));
  }
  return std::move(receiver);
}

void set_chunk_state(RelayState& state, Instant now, const RangeKey& key, ChunkState next) {
  RelayChunk* chunk = find_chunk(state, key);
  if (chunk == nullptr || is_final(chunk->state)) return;
  chunk->state = next;
  if (next == ChunkState::transferring && !chunk->transfer_start) chunk->transfer_start = now;
}

void record_handback(RelayState& state, std::uint64_t bytes, double seconds) {
  if (bytes >= kLargeHandback && seconds > 0) {
    const double rate = static_cast<double>(bytes) / seconds;
    state.handback_speed_avg =
        state.handback_speed_avg ? kHandbackWeight * rate + (1 - kHandbackWeight) * *state.handback_speed_avg : rate;
  }
  ++state.handback_count;
}

void note_usb_data(RelayState& state, Instant now, std::uint64_t bytes) {
  state.usb_bytes += bytes;
  state.last_usb_activity = now;
}

void set_chunk_received(RelayState& state, const RangeKey& key, std::uint64_t bytes) {
  if (RelayChunk* chunk = find_chunk(state, key)) chunk->received = bytes;
}

bool commit_range(RelayState& state, Instant now, const RangeKey& key) {
  if (state.committed.contains(key)) return false;
  state.leases.erase(key);
  state.released.erase(key);
  state.committed[key] = now;
  RelayDownload* record = nullptr;
  if (RelayChunk* chunk = find_chunk(state, key, &record)) {
    chunk->state = ChunkState::committed;
    chunk->committed_at = now;
    chunk->received = chunk->end > chunk->start ? chunk->end - chunk->start : 0;
  }
  if (record != nullptr) record->counters->committed_chunks.fetch_add(1);
  return true;
}

void release_range(RelayState& state, Instant now, const RangeKey& key, std::string_view reason) {
  if (state.committed.contains(key)) return;
  state.leases.erase(key);
  state.released[key] = now;
  RelayDownload* record = nullptr;
  RelayChunk* chunk = find_chunk(state, key, &record);
  if (chunk == nullptr || is_final(chunk->state)) return;
  fail_chunk(*chunk, reason);
  ++record->reassigned;
  record->add_error(std::string(reason));
}

void expire_lease(RelayState& state, Instant now, const RangeKey& key, std::string_view reason) {
  auto found = state.leases.find(key);
  if (found == state.leases.end()) return;
  RelayLease lease = std::move(found->second);
  state.leases.erase(found);
  log::info(detail::kRelayLogTarget, "relay lease expired",
            {{"download", key.first}, {"chunk", key.second}, {"reason", reason}});
  hand_back(lease, reason);
  state.released[key] = now;
  RelayDownload* record = nullptr;
  RelayChunk* chunk = find_chunk(state, key, &record);
  if (record == nullptr) return;
  if (chunk != nullptr) fail_chunk(*chunk, reason);
  ++record->reassigned;
  record->add_error(std::string(reason));
}

void abort_leases(RelayState& state, Instant now, std::string_view reason) {
  std::map<RangeKey, RelayLease> leases = std::exchange(state.leases, {});
  for (auto& [key, lease] : leases) {
    hand_back(lease, reason);
    state.released[key] = now;
    RelayDownload* record = nullptr;
    RelayChunk* chunk = find_chunk(state, key, &record);
    if (chunk == nullptr || is_final(chunk->state)) continue;
    fail_chunk(*chunk, reason);
    ++record->reassigned;
    record->add_error(std::string(reason));
  }
}

SavingsReport savings_report(const RelayDownload& record, double with_secs) {
  const std::uint64_t phone = record.phone_bytes();
  const std::uint64_t pc_bytes = record.pc_bytes();
  const double baseline = record.pc_active_secs;
  if (pc_bytes < kLeastPcBytes || baseline < kLeastBaselineSecs || phone == 0) {
    SavingsReport insufficient;
    insufficient.confidence = "insufficient";
    insufficient.with_secs = with_secs;
    return insufficient;
  }
  const double pc_rate = static_cast<double>(pc_bytes) / baseline;
  const double without = static_cast<double>(record.total_size) / pc_rate;
  const double saved = without - with_secs;
  const bool measured = baseline >= kMeasuredBaselineSecs && pc_bytes >= kMeasuredPcBytes;
  return SavingsReport{.confidence = measured ? "measured" : "estimate",
                       .without_secs = without,
                       .with_secs = with_secs,
                       .saved_secs = saved,
                       .percent = without > 0 ? saved / without * 100 : 0.0,
                       .pc_baseline_bps = pc_rate};
}

void finish_download(RelayState& state, Instant now, const std::string& download_id, bool completed) {
  state.sources.erase(download_id);
  if (completed) state.finished[download_id] = now;
  auto found = state.downloads.find(download_id);
  if (found == state.downloads.end()) return;
  RelayDownload& record = found->second;
  record.phase = completed ? RelayDownloadPhase::completed : RelayDownloadPhase::paused;
  record.finished_at = now;
  record.pc_rate.reset();
  record.phone_rate.reset();
  if (record.chunks.empty()) {
    state.downloads.erase(found);
    return;
  }
  if (!completed) return;
  const double with_secs = seconds_since(record.started_at, now);
  record.report = savings_report(record, with_secs);
  log_finish(download_id, record, with_secs);
}

}  // namespace nuvex::engine::relay
