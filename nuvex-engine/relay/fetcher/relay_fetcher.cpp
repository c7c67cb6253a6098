/*
 * Runs one relayed range from registration to commit or release. `open` checks the request and
 * registers the range; the first `next_block` waits for the phone's message, and `take_staged`
 * then sets up either a block-checked stream or a staged file, from which that call and later ones
 * pull. The fields behind State are shared with the functions of both sources, which report back
 * through `hand_out`, `finish_range` and `give_back`. The `finished` flag decides whether the
 * destructor still has to release the range.
 */
#include "nuvex-engine/relay/fetcher/relay_fetcher.hpp"

#include <type_traits>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"
#include "nuvex-engine/relay/fetcher/detail/fetcher_state.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::fetcher {

namespace detail {

std::uint64_t nanos_between(Instant from, Instant to) {
  // Without this, a reading 5 ns earlier than `from` would cast to 18446744073709551611 and swamp
  // the counter it is added to.
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count());
}

double seconds_between(Instant from, Instant to) {
  if (to <= from) return 0;
  return std::chrono::duration<double>(to - from).count();
}

const concurrency::Clock& FetcherFields::clock() const { return relay->clock(); }

Instant FetcherFields::now() const { return clock().now(); }

// An ended channel gives none, and the caller judges it: with no message yet the phone counts as
// unavailable, while ended pieces mean the bytes received can be checked.
std::optional<records::EngineError> cut_short(concurrency::WaitError error) {
  if (error == concurrency::WaitError::stopped) return records::EngineError::paused();
  if (error == concurrency::WaitError::timed_out) return records::EngineError::timeout();
  return std::nullopt;
}

records::EngineError FetcherFields::give_back(std::string text) {
  counters().verify_failures.fetch_add(1);
  // `text` goes to the relay before it is moved into the error. `finished` keeps the destructor
  // from releasing the range a second time, and `failure` makes later `next_block` calls repeat
  // this answer.
  relay->release_range(download_id, assignment_id, text);
  finished = true;
  failure = records::EngineError::internal(std::move(text));
  return *failure;
}

// The caller moves on by the size returned, so a verified block of 2.5 MiB leaves in calls of 1, 1
// and 0.5 MiB. `last_delivery` starts the write time that the following `next_block` call counts.
std::string FetcherFields::hand_out(std::string_view bytes) {
  std::string block(bytes.substr(0, kHandOutBytes));
  delivered += block.size();
  last_delivery = now();
  return block;
}

Block FetcherFields::finish_range() {
  if (!finished) {
    finished = true;
    committed = true;
    relay->set_chunk_state(download_id, assignment_id, ChunkState::verified);
    relay->commit_range(download_id, assignment_id);
    log::debug(relay::detail::kRelayLogTarget, "relay chunk committed",
               {{"chunk", assignment_id}, {"secs", seconds_between(opened_at, now())}});
  }
  return std::optional<std::string>();
}

void FetcherFields::note_received(std::uint64_t bytes, std::uint64_t total) {
  relay->note_usb_data(bytes);
  relay->set_chunk_received(download_id, assignment_id, total);
}

namespace {

// Sets the chunk source up from the phone's word on the chunk; a failure to answer at once.
std::optional<records::EngineError> take_staged(FetcherFields& f, Staged staged) {
  if (staged.length != f.length()) return f.give_back("staged Relay chunk has the wrong size");
  if (staged.blocks) {
    // A block size of 0 could never make progress: refused like an oversized one.
    if (staged.block_size == 0 || staged.block_size > kMaxBlockSize) return f.give_back("staged Relay chunk has the wrong size");
    f.relay->set_chunk_state(f.download_id, f.assignment_id, ChunkState::transferring);
    VerifiedStream stream(f.usb->read(f.phone_id, staged.name));
    stream.requested_at = f.now();
    // The largest accepted block, 64 MiB, reserves 72 MiB here.
    stream.buffer.reserve(static_cast<std::size_t>(staged.block_size) + kReceiveSlack);
    stream.block_size = staged.block_size;
    stream.blocks = std::move(*staged.blocks);
    stream.expected = std::move(staged.sha256);
    f.source = std::move(stream);
    return std::nullopt;
  }
  f.relay->set_chunk_state(f.download_id, f.assignment_id, ChunkState::transferring);
  // The file is made before the USB read is requested, so a failed creation asks nothing of the
  // phone. This failure leaves `finished` unset, and the destructor then releases the range.
  auto file = StagedFile::create(f.staging_folder, staged_file_name(f.download_id, f.assignment_id));
  if (!file) return records::EngineError::internal("Relay temp file: " + file.error());
  const Instant requested = f.now();
  StagedChunk chunk(std::move(*file), f.usb->read(f.phone_id, staged.name));
  chunk.requested_at = requested;
  chunk.expected = std::move(staged.sha256);
  f.source = std::move(chunk);
  return std::nullopt;
}

}  // namespace

}  // namespace detail

// Adds nothing to the fields; it lets the public header name only an incomplete type while the
// source functions work on the plain FetcherFields.
struct RelayFetcher::State : detail::FetcherFields {
  using FetcherFields::FetcherFields;
};

RelayFetcher::RelayFetcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
RelayFetcher::RelayFetcher(RelayFetcher&&) noexcept = default;
RelayFetcher& RelayFetcher::operator=(RelayFetcher&& other) noexcept {
  // The old state moves into `dropped`, whose destructor runs at the end of this block and removes
  // its file and releases its range where still needed. Without the check, self-assignment would
  // drop the live state.
  if (this != &other) {
    RelayFetcher dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

std::expected<RelayFetcher, records::EngineError> RelayFetcher::open(const FetcherPlace& place, RelayRange range,
                                                                     std::shared_ptr<const RelayFetchContext> context,
                                                                     std::uint64_t chunk_size, std::stop_token stop) {
  using records::EngineError;
  if (stop.stop_requested()) return std::unexpected(EngineError::paused());
  // An end before the start would make `length` wrap around; an empty range passes.
  if (!range.end_known || range.end < range.start) return std::unexpected(EngineError::internal("Relay needs a known range"));
  if (place.relay.is_disabled_for(context->download_id)) {
    return std::unexpected(EngineError::internal("Relay disabled for this download"));
  }
  if (chunk_size == 0) return std::unexpected(EngineError::internal("the PC finishes the rest sooner on its own"));
  auto phone = place.relay.usable_phone();
  if (!phone) return std::unexpected(EngineError::internal("Relay phone unavailable"));
  // From here on the range is registered, and the release of an abandoned range sits in
  // ~RelayFetcher, not in State: an early return added below would leave it assigned.
  auto assigned = place.relay.assign_range(context->download_id, context->source, range.start, range.end);
  auto state = std::make_unique<State>(std::move(assigned.messages));
  // Relay and USB worker are kept as plain pointers, so both must outlive the fetcher; the
  // destructor still calls the relay.
  state->relay = &place.relay;
  state->usb = &place.usb;
  state->staging_folder = place.staging_folder;
  state->phone_id = std::move(*phone);
  state->download_id = context->download_id;
  state->opened_at = place.relay.clock().now();
  state->context = std::move(context);
  state->assignment_id = assigned.assignment_id;
  state->start = range.start;
  state->end = range.end;
  return RelayFetcher(std::move(state));
}

RelayFetcher::~RelayFetcher() {
  if (!state_) return;
  State& f = *state_;
  // Comes before the `finished` check because a committed range still has its staged file.
  if (auto* staged = std::get_if<detail::StagedChunk>(&f.source)) staged->file.remove();
  if (f.finished) return;
  if (f.delivered > 0) {
    f.counters().rejected_chunks.fetch_add(1);
    f.relay->release_range(f.download_id, f.assignment_id, "interrupted while writing");
  } else {
    f.relay->release_range(f.download_id, f.assignment_id, "the engine released the range");
  }
}

std::expected<std::optional<std::string>, records::EngineError> RelayFetcher::next_block(
    std::stop_token stop, std::optional<std::chrono::milliseconds> bound) {
  using records::EngineError;
  State& f = *state_;
  detail::WaitBounds bounds{std::move(stop), std::nullopt};
  // One deadline covers the whole call: the message and all pieces received in it share the bound.
  if (bound) bounds.deadline = f.now() + *bound;
  if (f.committed) return std::optional<std::string>();
  if (f.failure) return std::unexpected(*f.failure);
  // The time since the last hand-out counts as writing: a block returned at 10.0 s and a call at
  // 10.3 s add 300000000 ns. The reset keeps a call repeated after a timeout from counting it
  // again.
  if (f.last_delivery) {
    f.counters().write_nanos.fetch_add(detail::nanos_between(*f.last_delivery, f.now()));
    f.last_delivery.reset();
  }
  if (std::holds_alternative<std::monostate>(f.source)) {
    // A stop or timeout here leaves the source empty, so the next call waits for the message
    // again.
    auto message = detail::receive(f, f.messages, bounds);
    if (!message) {
      if (auto cut = detail::cut_short(message.error())) return std::unexpected(*cut);
      return std::unexpected(EngineError::internal("Relay phone unavailable"));
    }
    // The phone has given the range up itself, so `finished` is set without calling
    // `release_range`.
    if (auto* back = std::get_if<HandedBack>(&*message)) {
      f.finished = true;
      f.failure = EngineError::internal("Phone handed the range back (" + back->reason + ")");
      return std::unexpected(*f.failure);
    }
    if (auto failed = detail::take_staged(f, std::get<Staged>(std::move(*message)))) {
      f.failure = *failed;
      return std::unexpected(*failed);
    }
  }
  // Paused and Timeout are not kept as the failure, so a later call resumes with the same source
  // and what it has gathered.
  auto block = std::holds_alternative<detail::VerifiedStream>(f.source)
                   ? detail::next_verified_block(f, std::get<detail::VerifiedStream>(f.source), bounds)
                   : detail::next_staged_block(f, std::get<detail::StagedChunk>(f.source), bounds);
  // A failure stays the answer: the range's bytes cannot be trusted any more.
  if (!block && block.error().is(records::EngineErrorKind::Internal)) f.failure = block.error();
  return block;
}

records::EngineError RelayFetcher::give_back(std::string text) { return state_->give_back(std::move(text)); }

std::uint64_t RelayFetcher::assignment_id() const { return state_->assignment_id; }
const std::string& RelayFetcher::phone_id() const { return state_->phone_id; }

}  // namespace nuvex::engine::relay::fetcher
