#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"

// Decoding one entry's data, stored or deflated, in pieces of any size, while counting the bytes
// produced and their CRC-32 against what the directory states.
namespace nuvex::engine::zipdir {

namespace detail {
struct Inflater;
}

class EntryDecoder {
 public:
  // Method 8 is inflated (raw deflate, 32 KiB window); every other method is copied as stored.
  explicit EntryDecoder(const ZipEntry& entry);
  EntryDecoder(EntryDecoder&&) noexcept;
  EntryDecoder& operator=(EntryDecoder&&) noexcept;
  ~EntryDecoder();

  struct Progress {
    std::size_t consumed = 0;  // bytes taken from the input
    std::size_t produced = 0;  // bytes written to the start of the output
  };
  // One step; call again with the rest of the input, and with an empty input while the output
  // comes back full. Input after the end of a deflate stream is consumed and ignored. Fails with
  // DamagedData (the inflater's refusal, or no progress on a non-empty input) or TooLong (the total
  // passed the stated size).
  std::expected<Progress, EntryError> step(std::span<const std::byte> input, std::span<std::byte> output);

  // The completion test, once the data has run out: stored, or the stream ended, or a stated size
  // of 0; and the size and the CRC-32 as stated. Truncated, SizeMismatch or Checksum otherwise.
  std::expected<void, EntryError> finish() const;

  std::uint64_t produced() const { return produced_; }

 private:
  std::unique_ptr<detail::Inflater> inflater_;  // none for stored data
  std::uint32_t crc_ = 0;
  std::uint64_t produced_ = 0;
  std::uint64_t expected_size_ = 0;
  std::uint32_t expected_crc_ = 0;
  bool finished_ = false;
};

}  // namespace nuvex::engine::zipdir
