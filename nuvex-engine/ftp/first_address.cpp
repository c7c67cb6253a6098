/*
 * Bounds a host look-up by a deadline and a stop: a detached thread asks the resolver and stores
 * the answer in a mutex-guarded state, while the caller waits on that state and turns what it
 * finds into an address, a failure or a stop. The thread is not joined, so a look-up may still be
 * running after the caller has its result.
 */
#include "nuvex-engine/ftp/first_address.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "nuvex-base/concurrency/spawn.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using segmented::FetchFailure;

constexpr std::string_view kLogTarget = "nuvex_engine::ftp";

using Answer = std::expected<std::vector<std::string>, std::string>;

// What the look-up thread hands to the waiting caller; the thread keeps it alive on its own when
// the caller has given up waiting.
struct LookupState {
  std::mutex mutex;
  std::condition_variable_any done;
  std::optional<Answer> answer;
};

FetchFailure first_address_failure(EngineError error, RetryClass retry_class) {
  return FetchFailure{std::move(error), std::nullopt, retry_class, false};
}

}  // namespace

AddressLookup first_address(std::shared_ptr<const HostResolver> resolver, const std::string& host, std::uint16_t port,
                            std::chrono::nanoseconds timeout, std::stop_token stop, const concurrency::Clock& clock) {
  auto state = std::make_shared<LookupState>();
  // Fixed before the thread starts, so the time spent starting it counts against the time-out.
  const auto deadline = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(timeout);
  // Captures copies: `host` is a reference of the caller's and may be gone while a late look-up
  // still uses it.
  auto started = concurrency::spawn_detached("nuvex-ftp-dns", kLogTarget, [state, resolver, host, port] {
    Answer answer = resolver->lookup(host, port);
    // Locked only after the look-up, since the caller must get this mutex back to leave its wait.
    std::lock_guard lock(state->mutex);
    state->answer = std::move(answer);
    state->done.notify_all();
  });
  if (!started) {
    return first_address_failure(EngineError::network("cannot resolve " + host + ": " + started.error().message), RetryClass::MayMend);
  }

  std::unique_lock lock(state->mutex);
  clock.wait_until(lock, state->done, deadline, stop, [&] { return state->answer.has_value(); });
  // The answer is tested before the stop and the deadline, so one that arrived just in time wins
  // over both.
  if (!state->answer) {
    if (stop.stop_requested()) return segmented::Stopped{};
    return first_address_failure(EngineError::timeout(), RetryClass::MayMend);
  }
  const Answer& answer = *state->answer;
  if (!answer) return first_address_failure(EngineError::network("cannot resolve " + host + ": " + answer.error()), RetryClass::MayMend);
  if (answer->empty()) return first_address_failure(EngineError::network(host + " has no address"), RetryClass::Permanent);
  return FirstAddress{answer->front()};
}

}  // namespace nuvex::engine::ftp
