#include "nuvex-engine/segmented/slab_pool.hpp"

#include <algorithm>

namespace nuvex::engine::segmented {

SlabPool::SlabPool(std::size_t slab_size, std::size_t keep)
    : slab_size_(std::max<std::size_t>(slab_size, 1)), state_(std::make_shared<State>(keep)) {}

std::shared_ptr<SlabPool> SlabPool::create(std::size_t slab_size, std::size_t keep) {
  return std::shared_ptr<SlabPool>(new SlabPool(slab_size, keep));
}

std::shared_ptr<Slab> SlabPool::take() {
  std::unique_ptr<Slab> slab;
  // A broken lock only costs the reuse: the slab is then made anew.
  (void)state_->shelf.with([&](Shelf& shelf) {
    if (!shelf.free.empty()) {
      slab = std::move(shelf.free.back());
      shelf.free.pop_back();
    } else {
      ++shelf.made;
    }
  });
  if (!slab) slab.reset(new Slab(slab_size_));
  std::weak_ptr<State> state = state_;
  return std::shared_ptr<Slab>(slab.release(), [state = std::move(state)](Slab* s) { give_back(state, s); });
}

void SlabPool::give_back(const std::weak_ptr<State>& weak, Slab* slab) {
  std::unique_ptr<Slab> owned(slab);
  auto state = weak.lock();
  if (!state) return;
  (void)state->shelf.with([&](Shelf& shelf) {
    if (shelf.free.size() < state->keep) shelf.free.push_back(std::move(owned));
  });
}

std::size_t SlabPool::made() const {
  return state_->shelf.with([](const Shelf& s) { return s.made; }).value_or(0);
}

std::size_t SlabPool::free_count() const {
  return state_->shelf.with([](const Shelf& s) { return s.free.size(); }).value_or(0);
}

}  // namespace nuvex::engine::segmented
