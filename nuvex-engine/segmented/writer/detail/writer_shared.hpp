#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/segmented/writer/detail/writer_queue.hpp"

namespace nuvex::engine::segmented::detail {

using records::EngineError;

// What a writer thread shares with its handle.
struct WriterShared {
  WriterQueue queue;

  // Set once the thread failed; never cleared. Read on every block, without a lock.
  alignas(64) std::atomic<bool> failed{false};
  records::Guarded<std::optional<EngineError>> error{"writer error lock"};

  // Counters for diagnostics and tests, written by the thread only.
  struct alignas(64) Counters {
    std::atomic<std::uint64_t> messages{0};     // messages taken from the channel
    std::atomic<std::uint64_t> runs_written{0}; // runs written (each then confirmed)
    std::atomic<std::uint64_t> system_calls{0}; // positional writes issued
    std::atomic<std::uint64_t> flushes{0};      // flushes to the device
    std::atomic<std::uint64_t> idle_checks{0};  // looks at the clock while waiting with runs pending
  } counters;

  // None while the flag is clear; else a copy of the stored error (none if the slot is empty or
  // its lock is broken).
  std::optional<EngineError> error_if_failed() const {
    if (!failed.load(std::memory_order_acquire)) return std::nullopt;
    auto stored = error.with([](const std::optional<EngineError>& e) { return e; });
    if (!stored) return stored.error();
    return *stored;
  }

  // The error of a failed writer: the stored one, else Internal "write failed".
  EngineError failure() const {
    auto stored = error.with([](const std::optional<EngineError>& e) { return e; });
    if (!stored) return stored.error();
    return stored->value_or(EngineError::internal("write failed"));
  }
};

}  // namespace nuvex::engine::segmented::detail
