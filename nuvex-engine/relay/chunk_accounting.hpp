#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_state.hpp"
#include "nuvex-engine/relay/relay_timings.hpp"

// The per-download accounting of relayed ranges, over a `RelayState` whose "relay state lock"
// the caller holds; `now` is the relay's monotonic time. Unknown downloads, assignments and
// chunks change only what exists; nothing here fails.
namespace nuvex::engine::relay {

// Drops records finished at least `record_kept` ago, then puts a new record for the download in
// place of an older one, carrying over its active and waiting times.
void begin_download(RelayState& state, Instant now, std::chrono::milliseconds record_kept, const std::string& download_id,
                    DownloadStart start);

// Opens the lease (download id, assignment id) and (re)sets its chunk; the source description
// is kept for the download unless one is there. Returns the lease queue's receiving end.
concurrency::Receiver<RelayChunkMessage> open_lease(RelayState& state, Instant now, const RangeKey& key,
                                                    const json::Value& source, std::uint64_t start, std::uint64_t end);

void set_chunk_state(RelayState& state, Instant now, const RangeKey& key, ChunkState next);

// A finished hand-back of `bytes` in `seconds`, for the running average of hand-back speeds.
void record_handback(RelayState& state, std::uint64_t bytes, double seconds);

// `bytes` arrived from the phone over USB at `now`.
void note_usb_data(RelayState& state, Instant now, std::uint64_t bytes);
// The chunk's bytes received from the phone so far.
void set_chunk_received(RelayState& state, const RangeKey& key, std::uint64_t bytes);

// Returns false when the key was committed before (nothing changed).
bool commit_range(RelayState& state, Instant now, const RangeKey& key);
void release_range(RelayState& state, Instant now, const RangeKey& key, std::string_view reason);
// Closes the lease, tells its fetcher and fails its chunk; logs "relay lease expired".
void expire_lease(RelayState& state, Instant now, const RangeKey& key, std::string_view reason);
// Closes every lease as an expiry would, failing only chunks that are not final.
void abort_leases(RelayState& state, Instant now, std::string_view reason);

// The download ended: a completed one gets its savings report and the finish log line; a record
// without chunks goes.
void finish_download(RelayState& state, Instant now, const std::string& download_id, bool completed);

// The savings report of a completed download, `with_secs` after its start.
SavingsReport savings_report(const RelayDownload& record, double with_secs);

}  // namespace nuvex::engine::relay
