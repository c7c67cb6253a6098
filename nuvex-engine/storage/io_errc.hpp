#pragma once

#include <system_error>

namespace nuvex::engine::storage {

// Failures of the storage layer that the operating system does not report with a code of its own.
enum class IoErrc {
  write_zero = 1,      // a write reported zero bytes written
  unexpected_eof = 2,  // a read reached the end of the file before the buffer was full
};

const std::error_category& io_category();

inline std::error_code make_error_code(IoErrc e) { return {static_cast<int>(e), io_category()}; }

}  // namespace nuvex::engine::storage

template <>
struct std::is_error_code_enum<nuvex::engine::storage::IoErrc> : std::true_type {};
