#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/records/guarded.hpp"

namespace nuvex::engine::segmented {

// Slabs of one size that go back to the pool when their last block is gone, so a transfer
// reuses the same memory instead of asking the system for fresh pages (each fresh page costs a
// fault and a clearing pass, as much as copying it). At most `keep` free slabs are kept; the
// rest are freed. Slabs taken from a pool may outlive it: they are then freed as usual.
class SlabPool {
 public:
  static std::shared_ptr<SlabPool> create(std::size_t slab_size, std::size_t keep);

  // A free slab, or a new one when none is free.
  std::shared_ptr<Slab> take();

  std::size_t slab_size() const { return slab_size_; }
  // Slabs made so far (for tests and diagnostics).
  std::size_t made() const;
  std::size_t free_count() const;

 private:
  struct Shelf {
    std::vector<std::unique_ptr<Slab>> free;
    std::size_t made = 0;
  };
  struct State {
    std::size_t keep;
    records::Guarded<Shelf> shelf{"slab pool lock"};
    explicit State(std::size_t k) : keep(k) {}
  };

  SlabPool(std::size_t slab_size, std::size_t keep);
  static void give_back(const std::weak_ptr<State>& state, Slab* slab);

  std::size_t slab_size_;
  std::shared_ptr<State> state_;
};

}  // namespace nuvex::engine::segmented
