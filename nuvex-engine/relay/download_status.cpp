#include "nuvex-engine/relay/download_status.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "nuvex-engine/relay/chunk_accounting.hpp"
#include "nuvex-engine/relay/elapsed.hpp"

namespace nuvex::engine::relay {
namespace {

// The error codes that end the relay for a download.
constexpr std::array<std::string_view, 6> kStoppingCodes = {"size_mismatch",    "resolve_failed",   "insecure_source",
                                                            "segmented_media",  "resource_changed", "range_unsupported"};

std::string text_of(const json::Value& entry, std::string_view key, std::string_view fallback) {
  const json::Value* value = entry.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  return text != nullptr ? *text : std::string(fallback);
}

std::optional<std::uint64_t> count_of(const json::Value& entry, std::string_view key) {
  const json::Value* value = entry.find(key);
  const std::uint64_t* count = value != nullptr ? value->as_u64() : nullptr;
  return count != nullptr ? std::optional<std::uint64_t>(*count) : std::nullopt;
}

// One "chunks" entry as the phone sent it.
struct ChunkEntry {
  RangeKey key;
  std::string state;
  std::string phase;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> retries, stalls, refreshes;
  std::string error;

  explicit ChunkEntry(const json::Value& entry)
      : key{text_of(entry, "dl", ""), count_of(entry, "id").value_or(0)},
        state(text_of(entry, "state", "")),
        phase(text_of(entry, "phase", state)),
        downloaded(count_of(entry, "downloaded").value_or(0)),
        retries(count_of(entry, "retries")),
        stalls(count_of(entry, "stalls")),
        refreshes(count_of(entry, "refreshes")),
        error(text_of(entry, "error", "released")) {}
};

void apply_to_lease(RelayLease& lease, const ChunkEntry& entry, Instant now) {
  lease.last_listed_at = now;
  if (entry.downloaded > lease.downloaded) {
    lease.downloaded = entry.downloaded;
    lease.last_progress_at = now;
  }
  lease.phase = entry.phase;
}

void apply_to_chunk(RelayDownload& record, RelayChunk& chunk, const ChunkEntry& entry, Instant now) {
  chunk.phase = entry.phase;
  chunk.retries = entry.retries.value_or(chunk.retries);
  chunk.stalls = entry.stalls.value_or(chunk.stalls);
  chunk.refreshes = entry.refreshes.value_or(chunk.refreshes);
  if (chunk.state != ChunkState::assigned && chunk.state != ChunkState::downloading &&
      chunk.state != ChunkState::downloaded) {
    return;
  }
  chunk.phone_bytes = std::max(chunk.phone_bytes, entry.downloaded);
  if (entry.state == "ready") {
    if (!chunk.downloaded_at) {
      chunk.downloaded_at = now;
      record.phone_download_ms += chunk.downloading_since ? millis_since(*chunk.downloading_since, now) : 0;
    }
    chunk.state = ChunkState::downloaded;
    chunk.phone_bytes = chunk.end > chunk.start ? chunk.end - chunk.start : 0;
  } else if (entry.state == "downloading") {
    if (!chunk.downloading_since) {
      chunk.downloading_since = now;
      record.queue_ms += millis_since(chunk.assigned_at, now);
    }
    if (entry.downloaded > 0) chunk.state = ChunkState::downloading;
  } else if (entry.state == "queued") {
    if (entry.downloaded > 0) chunk.state = ChunkState::downloading;
  }
}

void apply_chunk_entry(RelayState& state, const json::Value& value, Instant now) {
  const ChunkEntry entry(value);
  auto lease = state.leases.find(entry.key);
  if (lease != state.leases.end()) apply_to_lease(lease->second, entry, now);
  if (auto record = state.downloads.find(entry.key.first); record != state.downloads.end()) {
    if (auto chunk = record->second.chunks.find(entry.key.second); chunk != record->second.chunks.end()) {
      apply_to_chunk(record->second, chunk->second, entry, now);
    }
  }
  if (entry.state == "released" && lease != state.leases.end()) {
    expire_lease(state, now, entry.key, std::string(kHandedBackPrefix) + entry.error);
  }
}

void apply_error_entry(RelayState& state, const json::Value& entry, Instant now) {
  const json::Value* code = entry.find("code");
  const std::string* code_text = code != nullptr ? code->as_string() : nullptr;
  if (code_text == nullptr || std::ranges::find(kStoppingCodes, *code_text) == kStoppingCodes.end()) return;
  const std::string download = text_of(entry, "dl", "");
  if (!state.disabled.insert(download).second) return;
  const std::string message = text_of(entry, "message", kRelayStoppedForDownload);
  if (auto record = state.downloads.find(download); record != state.downloads.end()) record->second.error = message;
  std::vector<RangeKey> keys;
  for (auto lease = state.leases.lower_bound(RangeKey{download, 0});
       lease != state.leases.end() && lease->first.first == download; ++lease) {
    keys.push_back(lease->first);
  }
  for (const RangeKey& key : keys) expire_lease(state, now, key, message);
}

}  // namespace

void relay_download_status(RelayState& state, const json::Value& report, Instant now) {
  if (const json::Array* chunks = report.find("chunks") != nullptr ? report.find("chunks")->as_array() : nullptr) {
    for (const json::Value& entry : *chunks) apply_chunk_entry(state, entry, now);
  }
  if (const json::Array* errors = report.find("errors") != nullptr ? report.find("errors")->as_array() : nullptr) {
    for (const json::Value& entry : *errors) apply_error_entry(state, entry, now);
  }
}

}  // namespace nuvex::engine::relay
