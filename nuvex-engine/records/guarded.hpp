#pragma once

#include <type_traits>

#include "nuvex-base/concurrency/guarded.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::records {

// A broken lock of the engine is an Internal error: "job meta lock poisoned".
inline EngineError poisoned_error(std::type_identity<EngineError>, const concurrency::PoisonedLock& lock) {
  return EngineError::internal(lock.message());
}

// The engine's locked values: `concurrency::Guarded` failing with an `EngineError`.
template <typename T>
using Guarded = concurrency::Guarded<T, EngineError>;

}  // namespace nuvex::engine::records
