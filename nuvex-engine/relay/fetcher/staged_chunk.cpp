/*
 * Copies a whole chunk from the USB channel into a staging file, checks its size and digest, and
 * then serves it back from that file. No byte is handed out before the full check has passed,
 * after which `verified` sends later calls straight to reading. Progress lives in StagedChunk, so
 * a wait cut short by a stop or deadline resumes where it ended.
 */
#include "nuvex-engine/relay/fetcher/detail/fetcher_state.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::fetcher::detail {

namespace {

// Receives the whole chunk into the file and checks its digest; none once it is verified.
std::optional<Block> receive_staged(FetcherFields& f, StagedChunk& s, const WaitBounds& bounds) {
  using records::EngineError;
  for (;;) {
    const Instant waited_from = f.now();
    auto entry = receive(f, s.pieces, bounds);
    // Gathered here across calls and added to the shared counter once the channel has ended.
    s.usb_nanos += nanos_between(waited_from, f.now());
    if (!entry) {
      if (auto cut = cut_short(entry.error())) return std::unexpected(*cut);
      break;
    }
    if (!*entry) return std::unexpected(EngineError::internal("USB transfer failed: " + entry->error()));
    const std::string& piece = **entry;
    s.received += piece.size();
    f.relay->note_usb_data(piece.size());
    // Checked before hashing and writing, so the file never grows past the assigned length.
    if (s.received > f.length()) {
      s.file.remove();
      return std::unexpected(f.give_back("staged Relay chunk is larger than assigned"));
    }
    const Instant hashing_from = f.now();
    s.digest.update(piece);
    f.counters().verify_nanos.fetch_add(nanos_between(hashing_from, f.now()));
    if (auto written = s.file.append(piece); !written) {
      return std::unexpected(EngineError::internal("Relay temp file: " + written.error()));
    }
    f.relay->set_chunk_received(f.download_id, f.assignment_id, s.received);
  }
  f.counters().usb_nanos.fetch_add(s.usb_nanos);
  f.counters().usb_bytes.fetch_add(s.received);
  // The length is compared first, so a short chunk fails without finishing the digest.
  if (s.received != f.length() || s.digest.finish() != s.expected) {
    s.file.remove();
    return std::unexpected(f.give_back("Relay chunk failed integrity verification"));
  }
  f.relay->record_handback(f.length(), seconds_between(s.requested_at, f.now()));
  f.relay->set_chunk_state(f.download_id, f.assignment_id, ChunkState::verified);
  s.verified = true;
  return std::nullopt;
}

}  // namespace

Block next_staged_block(FetcherFields& f, StagedChunk& s, const WaitBounds& bounds) {
  if (!s.verified) {
    if (auto failed = receive_staged(f, s, bounds)) return std::move(*failed);
  }
  // Read back through the descriptor that wrote it, so no other file can take its place.
  auto bytes = s.file.read_at(s.served, kHandOutBytes);
  // The room read equals the hand-out limit, so `hand_out` takes everything and `served` may
  // advance by the full size. A chunk of 2.5 MiB is read at 0, 1048576 and 2097152; the fourth
  // read is empty and commits the range.
  if (!bytes) return std::unexpected(records::EngineError::internal("Relay temp file: " + bytes.error()));
  if (bytes->empty()) return f.finish_range();
  s.served += bytes->size();
  return std::optional<std::string>(f.hand_out(*bytes));
}

}  // namespace nuvex::engine::relay::fetcher::detail
