#pragma once

#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/detail/file_calls.hpp"

namespace nuvex::platform::detail {

// `write_file_atomic` over the given system calls (tests pass failing ones).
std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic_with(const FileCalls& calls,
                                                                          const std::filesystem::path& path,
                                                                          std::span<const std::byte> bytes,
                                                                          mode_t mode,
                                                                          const AtomicWriteOptions& options);

}  // namespace nuvex::platform::detail
