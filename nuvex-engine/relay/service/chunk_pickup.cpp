/*
 * Finds finished chunks in the phone's USB outbox and passes them to the fetchers waiting on their
 * leases. A pass first collects the wanted keys under the state lock, then lists and reads over
 * USB without it, and finally takes the lock again for each chunk to stage it. Leases can change
 * during the USB calls, so staging looks each one up afresh.
 */
#include "nuvex-engine/relay/service/chunk_pickup.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/elapsed.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/chunk_manifest.hpp"

namespace nuvex::engine::relay::service {

namespace {

inline constexpr std::string_view kReadyPhase = "ready";

struct Wanted {
  std::string phone;
  std::vector<std::string> keys;
};

// The phone and the chunk keys to look for, marking the listing's time; none when there is
// nothing to do.
std::optional<Wanted> wanted_chunks(Relay& relay) {
  auto state = relay.lock_state();
  if (!state->active_phone) return std::nullopt;
  const std::string& phone = state->active_phone->device_id;
  if (!state->usb.contains(phone)) return std::nullopt;
  const Instant now = relay.clock().now();
  // A full listing covers leases in whatever phase, so a chunk is found even if the phone's
  // "ready" report never came. With the default 10 s interval and a listing 4 s ago, a lease still
  // "assigned" is skipped and a "ready" one is looked for.
  const bool full = !state->last_outbox_listing ||
                    more_than_since(*state->last_outbox_listing, now, relay.timings().outbox_listing);
  Wanted wanted{.phone = phone, .keys = {}};
  for (const auto& [key, lease] : state->leases) {
    if (lease.picked_up) continue;
    if (!full && lease.phase != kReadyPhase) continue;
    wanted.keys.push_back(chunk_key(key.first, key.second));
  }
  if (wanted.keys.empty()) return std::nullopt;
  // Set before the USB call and for partial listings too, so the interval counts from the last
  // attempt of either kind.
  state->last_outbox_listing = now;
  return wanted;
}

// Hands the chunk to its lease's fetcher when the manifest matches; true when it did.
bool stage(Relay& relay, const RelayChunkManifest& manifest, const mtp::UsbFile& chunk) {
  auto state = relay.lock_state();
  auto lease = state->leases.find(RangeKey{manifest.download_id, manifest.assignment_id});
  // The lease may have been closed while the manifest was being read; the chunk then has no
  // fetcher to go to.
  if (lease == state->leases.end()) return false;
  auto staged = staged_chunk(manifest, lease->second, chunk.object_id, chunk.size);
  if (!staged) return false;
  // Set whatever becomes of the send, so later passes do not look for this chunk again.
  lease->second.picked_up = true;
  (void)lease->second.queue.try_send(RelayChunkMessage(std::move(*staged)));  // full or closed: lost
  if (auto download = state->downloads.find(manifest.download_id); download != state->downloads.end()) {
    auto chunk_record = download->second.chunks.find(manifest.assignment_id);
    if (chunk_record != download->second.chunks.end() && chunk_record->second.downloaded_at) {
      // Adds the time between the phone finishing the chunk and its discovery here. The sum runs
      // over the download's chunks: 300 ms and then 500 ms make 800.
      download->second.discover_ms += millis_since(*chunk_record->second.downloaded_at, relay.clock().now());
    }
  }
  return true;
}

}  // namespace

void pick_up_chunks(Relay& relay, std::stop_token stop) {
  auto wanted = wanted_chunks(relay);
  if (!wanted) return;
  const auto& usb = relay.usb();
  auto listing = usb.list_until(wanted->phone, relay.clock(), relay.clock().now() + relay.timings().usb_call_bound, stop);
  if (!listing) {
    relay.lock_state()->usb.erase(wanted->phone);
    return;
  }
  // The pointers refer into `listing`, which must stay alive and unchanged while this map is used.
  // Of two files with the same name, the first listed is kept.
  std::map<std::string, const mtp::UsbFile*> by_name;
  for (const auto& file : *listing) by_name.emplace(file.name, &file);
  for (const auto& key : wanted->keys) {
    auto manifest_file = by_name.find(key + std::string(kManifestSuffix));
    auto chunk_file = by_name.find(key + std::string(kChunkSuffix));
    // Both files must be present. Skipping leaves the lease unmarked, so a later pass tries again;
    // the same holds for a manifest that cannot be read or parsed.
    if (manifest_file == by_name.end() || chunk_file == by_name.end()) continue;
    auto bytes = usb.read_all(wanted->phone, manifest_file->second->object_id, kManifestMaxBytes, stop);
    if (!bytes) continue;
    auto document = json::parse(*bytes);
    if (!document) continue;
    auto manifest = manifest_from_value(*document);
    if (!manifest) continue;
    (void)stage(relay, *manifest, *chunk_file->second);
  }
}

}  // namespace nuvex::engine::relay::service
