#pragma once

#include <cstdint>

namespace nuvex::core::manager::jobs {

// The generation of no running job; launches are numbered from 1.
inline constexpr std::uint64_t kNoJob = 0;

}  // namespace nuvex::core::manager::jobs
