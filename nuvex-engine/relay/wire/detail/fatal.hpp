#pragma once

#include <string_view>

namespace nuvex::engine::relay::wire::detail {

// A failure of the system's random source or of the cipher library, which the relay cannot work
// without: logged, then it ends the calling task with a `std::logic_error` carrying `what`, as a
// broken relay lock does.
[[noreturn]] void fatal(std::string_view what);

}  // namespace nuvex::engine::relay::wire::detail
