#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nuvex::engine::segmented {

class SlabPool;

// A fixed buffer that received bytes are copied into once. Blocks are spans of it; it lives as
// long as any of them.
class Slab {
 public:
  static std::shared_ptr<Slab> create(std::size_t capacity);

  std::byte* data() { return data_.get(); }
  const std::byte* data() const { return data_.get(); }
  std::size_t capacity() const { return capacity_; }

 private:
  friend class SlabPool;
  explicit Slab(std::size_t capacity);
  std::unique_ptr<std::byte[]> data_;
  std::size_t capacity_;
};

// A shared, immutable run of bytes: a span of a slab. Copying or cutting a block copies no bytes.
class Block {
 public:
  Block() = default;
  Block(std::shared_ptr<const Slab> slab, std::size_t offset, std::size_t size);

  // A block of its own slab holding a copy of `bytes` (tests, small sources).
  static Block copy_of(std::span<const std::byte> bytes);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::byte* data() const { return data_; }
  std::span<const std::byte> bytes() const { return {data_, size_}; }
  const Slab* slab() const { return slab_.get(); }

  // The first `n` bytes (all of them when n is larger).
  Block prefix(std::size_t n) const;

 private:
  std::shared_ptr<const Slab> slab_;
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

// A worker's receive buffer: copies what the transport hands over into its current slab and
// gives the copied bytes out as blocks. A full slab is left to its blocks and a new one started,
// so consecutive blocks usually lie side by side in one slab (the writer joins them into one
// vector element). With a pool, new slabs come from it (and go back to it).
class SlabFiller {
 public:
  explicit SlabFiller(std::size_t slab_size);
  explicit SlabFiller(std::shared_ptr<SlabPool> pool);

  // Copies `bytes` in and appends the blocks they became to `out` (more than one when the bytes
  // cross the end of a slab).
  void append(std::span<const std::byte> bytes, std::vector<Block>& out);

  std::size_t slab_size() const { return slab_size_; }

 private:
  std::size_t slab_size_;
  std::shared_ptr<SlabPool> pool_;
  std::shared_ptr<Slab> current_;
  std::size_t used_ = 0;
};

}  // namespace nuvex::engine::segmented
