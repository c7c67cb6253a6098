#pragma once

#include <cstdint>
#include <expected>
#include <system_error>
#include <vector>

#include "nuvex-engine/segmented/block.hpp"

namespace nuvex::engine::segmented::detail {

// Writes the blocks, one after the other, at `offset` of the open file `fd` with positional
// vectored writes (no file cursor); blocks lying side by side in one slab become one vector
// element. Short writes continue, EINTR is retried, a write of zero bytes fails with
// storage::IoErrc::write_zero. Returns how many system calls it made.
std::expected<std::size_t, std::error_code> write_blocks_at(int fd, const std::vector<Block>& blocks,
                                                            std::uint64_t offset);

}  // namespace nuvex::engine::segmented::detail
