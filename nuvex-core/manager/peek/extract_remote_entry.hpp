#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"

namespace nuvex::core::manager::core {
class Core;
}

// Saving one entry of a capture's remote archive: its bytes by one ranged read, decoded as they
// come into a part file.
namespace nuvex::core::manager::peek {

struct ZipListing;

inline constexpr std::size_t kLocalHeaderRead = 30;
inline constexpr std::size_t kDecodeBuffer = 262'144;
inline constexpr std::size_t kPartWriteBuffer = 8'192;
inline constexpr std::chrono::milliseconds kProgressGap{250};
inline constexpr std::string_view kPartSuffix = ".vandupart";

// The last '/'-separated part of the name once trailing '/' are removed; the whole name without
// '/'.
std::string archive_entry_name(std::string_view name);

// Logs "could not save a file from the archive: <error>" and gives `disk`.
PeekError report_save_error(const std::error_code& error);

// When a fetch tells its progress: once `kProgressGap` has passed since the last time it told, or
// since its data began when it has not told yet.
class ProgressPace {
 public:
  explicit ProgressPace(concurrency::Clock::time_point start) : last_(start) {}
  // Whether to tell now; when so, now becomes the last time.
  bool due(concurrency::Clock::time_point now);

 private:
  concurrency::Clock::time_point last_;
};

// Streams the entry into the open part file `fd` (the caller's): the 30-byte local header, then
// exactly the entry's compressed bytes through its decoder into one 256 KiB buffer and an 8 KiB
// write buffer, with zipProgress for (capture id, index) at most every 250 ms on the Core's clock,
// then the size and CRC-32 test and a flush. Reads through a reader of its own over the listing's
// remote context. An entry of no compressed bytes sends no request. `stop` abandons the reads.
std::expected<void, PeekError> extract_remote_entry(core::Core& core, const ZipListing& listing,
                                                    const engine::zipdir::ZipEntry& entry, int fd,
                                                    std::string_view capture_id, std::uint32_t index,
                                                    std::stop_token stop);

}  // namespace nuvex::core::manager::peek
