/*
 * Stores received bytes in shared slabs and describes them as blocks. The filler writes forward
 * through its current slab and emits a block per copied run; each block shares ownership, so a
 * slab outlives the filler's move to another.
 */
#include "nuvex-engine/segmented/block.hpp"

#include <algorithm>
#include <cstring>

#include "nuvex-engine/segmented/slab_pool.hpp"

namespace nuvex::engine::segmented {

// Allocates at least one byte, yet still reports a capacity of 0 when asked for 0.
Slab::Slab(std::size_t capacity)
    : data_(std::make_unique_for_overwrite<std::byte[]>(std::max<std::size_t>(capacity, 1))), capacity_(capacity) {}

std::shared_ptr<Slab> Slab::create(std::size_t capacity) { return std::shared_ptr<Slab>(new Slab(capacity)); }

// Reads the member `slab_`, since the parameter has already been moved from.
Block::Block(std::shared_ptr<const Slab> slab, std::size_t offset, std::size_t size)
    : slab_(std::move(slab)), data_(slab_ ? slab_->data() + offset : nullptr), size_(size) {}

Block Block::copy_of(std::span<const std::byte> bytes) {
  auto slab = Slab::create(bytes.size());
  if (!bytes.empty()) std::memcpy(slab->data(), bytes.data(), bytes.size());
  return Block(std::move(slab), 0, bytes.size());
}

Block Block::prefix(std::size_t n) const {
  Block b = *this;
  b.size_ = std::min(n, size_);
  return b;
}

// A zero-sized slab would keep `append` looping without progress.
SlabFiller::SlabFiller(std::size_t slab_size) : slab_size_(std::max<std::size_t>(slab_size, 1)) {}

SlabFiller::SlabFiller(std::shared_ptr<SlabPool> pool) : slab_size_(pool->slab_size()), pool_(std::move(pool)) {}

void SlabFiller::append(std::span<const std::byte> bytes, std::vector<Block>& out) {
  while (!bytes.empty()) {
    if (!current_ || used_ == current_->capacity()) {
      current_ = pool_ ? pool_->take() : Slab::create(slab_size_);
      used_ = 0;
    }
    // With 3 bytes free in a 10-byte slab, 8 bytes become blocks of 3 and 5.
    const std::size_t n = std::min(bytes.size(), current_->capacity() - used_);
    std::memcpy(current_->data() + used_, bytes.data(), n);
    out.emplace_back(current_, used_, n);
    used_ += n;
    bytes = bytes.subspan(n);
  }
}

}  // namespace nuvex::engine::segmented
