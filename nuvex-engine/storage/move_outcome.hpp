#pragma once

namespace nuvex::engine::storage {

// What a move that never replaces did.
enum class MoveOutcome {
  moved,          // the source now lives at the target
  target_exists,  // nothing moved: the target name is taken
};

}  // namespace nuvex::engine::storage
