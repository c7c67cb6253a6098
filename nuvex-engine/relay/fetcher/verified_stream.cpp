/*
 * Checks a chunk block by block in memory as its pieces arrive from USB. Each call first hands out
 * what is left of the verified block; when nothing is left, it gathers the next block, compares
 * its digest with the phone's list and only then marks it as waiting. Once the channel has ended
 * and the buffer is empty, the total length, block count and whole digest must agree before the
 * range commits.
 */
#include <cstring>

#include "nuvex-engine/relay/fetcher/detail/fetcher_state.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::fetcher::detail {

namespace {

std::size_t buffered_in(const VerifiedStream& s) { return s.buffer.size() - s.head; }

// Appends the piece after the bytes still buffered, moving those (less than a block) to the
// front first when a block was taken since the last append: the buffer holds at most a block
// plus a piece, never grows past its first capacity, and each byte moves at most once.
void buffer_piece(VerifiedStream& s, std::string_view piece) {
  // Source and target can overlap, hence `memmove`.
  if (s.head > 0) {
    const std::size_t kept = buffered_in(s);
    std::memmove(s.buffer.data(), s.buffer.data() + s.head, kept);
    s.buffer.resize(kept);
    s.head = 0;
  }
  s.buffer.append(piece);
}

}  // namespace

Block next_verified_block(FetcherFields& f, VerifiedStream& s, const WaitBounds& bounds) {
  using records::EngineError;
  if (s.waiting == 0) {
    // Stops at a full block or the channel's end, so just the last block may be shorter. A wait
    // cut short keeps the buffered bytes for the next call.
    while (!s.ended && buffered_in(s) < s.block_size) {
      const Instant waited_from = f.now();
      auto entry = receive(f, s.pieces, bounds);
      f.counters().usb_nanos.fetch_add(nanos_between(waited_from, f.now()));
      if (!entry) {
        if (auto cut = cut_short(entry.error())) return std::unexpected(*cut);
        s.ended = true;
        break;
      }
      if (!*entry) return std::unexpected(EngineError::internal("USB transfer failed: " + entry->error()));
      const std::string& piece = **entry;
      s.received += piece.size();
      f.counters().usb_bytes.fetch_add(piece.size());
      f.relay->note_usb_data(piece.size());
      if (s.received > f.length()) return std::unexpected(f.give_back("staged Relay chunk is larger than assigned"));
      buffer_piece(s, piece);
    }
    if (buffered_in(s) == 0) {
      // The index check catches a chunk that ended with listed blocks still missing.
      if (s.received != f.length() || s.next_index != s.blocks.size() || s.whole.finish() != s.expected) {
        return std::unexpected(f.give_back("Relay chunk failed final integrity verification"));
      }
      f.relay->record_handback(f.length(), seconds_between(s.requested_at, f.now()));
      return f.finish_range();
    }
    // With blocks of 4 MiB, a chunk of 10 MiB is checked as 4, 4 and 2 MiB.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(buffered_in(s), s.block_size));
    const std::string_view block(s.buffer.data() + s.head, take);
    const Instant hashing_from = f.now();
    const std::string digest = sha256_hex(block);
    // The index is tested first, as the data may hold more blocks than the list.
    if (s.next_index >= s.blocks.size() || digest != s.blocks[s.next_index]) {
      return std::unexpected(f.give_back("a Relay block failed integrity verification"));
    }
    s.whole.update(block);
    f.counters().verify_nanos.fetch_add(nanos_between(hashing_from, f.now()));
    ++s.next_index;
    f.relay->set_chunk_received(f.download_id, f.assignment_id, s.received);
    s.waiting = take;
  }
  std::string out = f.hand_out(std::string_view(s.buffer.data() + s.head, s.waiting));
  // `out` is a copy, so the buffer may shift later. While `waiting` is above 0 no piece is
  // appended, and the rest of the block stays in place at `head`.
  s.head += out.size();
  s.waiting -= out.size();
  return std::optional<std::string>(std::move(out));
}

}  // namespace nuvex::engine::relay::fetcher::detail
