/*
 * Decodes an entry piece by piece, copying when there is no inflater and inflating with ISA-L when
 * there is one. Steps add to a running byte count and CRC-32, which finish compares with the
 * directory's values after the last step. The stream's state lives in the decoder, so each entry
 * needs its own and its pieces must come in order.
 */
#include "nuvex-engine/zipdir/entry_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <isa-l/igzip_lib.h>

#include "nuvex-engine/zipdir/zip_format.hpp"
#include "nuvex-engine/zipdir/zlib_crc.hpp"

namespace nuvex::engine::zipdir {

namespace detail {

// ISA-L's inflater (about three times zlib's speed on x86-64), raw deflate with a 32 KiB window,
// counting the CRC-32 of what it produces as it goes.
struct Inflater {
  inflate_state state{};

  Inflater() {
    isal_inflate_init(&state);
    // Set after the init call, which resets the state. This mode keeps a gzip CRC-32 but expects
    // no gzip header in front of the deflate data.
    state.crc_flag = ISAL_GZIP_NO_HDR;
    state.hist_bits = 15;
  }
};

}  // namespace detail

EntryDecoder::EntryDecoder(const ZipEntry& entry)
    : expected_size_(entry.uncompressed_size), expected_crc_(entry.crc32) {
  if (entry.method == kMethodDeflate) inflater_ = std::make_unique<detail::Inflater>();
}

// Defined here, where Inflater is complete: the header only declares it, and unique_ptr needs the
// full type to destroy it.
EntryDecoder::EntryDecoder(EntryDecoder&&) noexcept = default;
EntryDecoder& EntryDecoder::operator=(EntryDecoder&&) noexcept = default;
EntryDecoder::~EntryDecoder() = default;

std::expected<EntryDecoder::Progress, EntryError> EntryDecoder::step(std::span<const std::byte> input,
                                                                     std::span<std::byte> output) {
  Progress progress;
  if (!inflater_) {
    // With 10 bytes in and room for 4, 4 are copied and the caller passes the other 6 again.
    progress.consumed = progress.produced = std::min(input.size(), output.size());
    if (progress.produced > 0) std::memcpy(output.data(), input.data(), progress.produced);
  } else if (finished_) {
    progress.consumed = input.size();
  } else {
    inflate_state& z = inflater_->state;
    // The inflater takes at most 4 GiB a call; a larger span is simply consumed over more steps.
    const auto in_size = static_cast<std::uint32_t>(std::min<std::size_t>(input.size(), UINT32_MAX));
    const auto out_size = static_cast<std::uint32_t>(std::min<std::size_t>(output.size(), UINT32_MAX));
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<std::byte*>(input.data()));
    z.avail_in = in_size;
    z.next_out = reinterpret_cast<std::uint8_t*>(output.data());
    z.avail_out = out_size;
    const int status = isal_inflate(&z);
    // The inflater counts both fields down, so the difference is what this call used and wrote.
    progress.consumed = in_size - z.avail_in;
    progress.produced = out_size - z.avail_out;
    if (status < 0) return std::unexpected(EntryError::DamagedData);
    if (z.block_state == ISAL_BLOCK_FINISH) {
      finished_ = true;
    } else if (!input.empty() && progress.consumed == 0 && progress.produced == 0) {
      // Without this, the caller would repeat the same step forever. An empty input that moves
      // nothing is no error, since that is how draining the output ends.
      return std::unexpected(EntryError::DamagedData);
    }
    crc_ = z.crc;
  }
  // Stored data has no inflater to count its CRC, so the previous value is fed back in and the
  // pieces chain into one checksum.
  if (!inflater_ && progress.produced > 0) {
    crc_ = crc32_of(std::string_view(reinterpret_cast<const char*>(output.data()), progress.produced), crc_);
  }
  produced_ += progress.produced;
  // Tested at each step, so an entry that expands past its stated size stops within one output
  // span instead of being decoded to its end.
  if (produced_ > expected_size_) return std::unexpected(EntryError::TooLong);
  return progress;
}

std::expected<void, EntryError> EntryDecoder::finish() const {
  // Comes before the size test so that a stream cut short is reported as Truncated. A stated size
  // of 0 skips this test only; size and checksum still have to match.
  if (inflater_ && !finished_ && expected_size_ != 0) return std::unexpected(EntryError::Truncated);
  if (produced_ != expected_size_) return std::unexpected(EntryError::SizeMismatch);
  if (crc_ != expected_crc_) return std::unexpected(EntryError::Checksum);
  return {};
}

}  // namespace nuvex::engine::zipdir
