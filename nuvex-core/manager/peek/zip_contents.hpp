#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string_view>

#include "nuvex-core/manager/peek/peek_error.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::peek {

struct ZipListing;

// How long a listing may take.
inline constexpr std::chrono::seconds kListingDeadline{30};

// list_capture_zip under the deadline on the Core's clock (`network` when it passes first) and
// abandoned when the capture leaves the table; then kept with the capture unless one is kept
// already, which is used instead (`cancelled` when the capture is gone). Nothing is kept after a
// failure.
std::expected<std::shared_ptr<const ZipListing>, PeekError> list_capture_zip_in_time(
    core::Core& core, std::string_view id, std::chrono::nanoseconds deadline = kListingDeadline);

}  // namespace nuvex::core::manager::peek
