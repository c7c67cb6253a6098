#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media::test {

// Fifteen zero bytes, then `last`.
Iv iv_ending(std::uint8_t last);

// One fixture file that a planner refuses, and its error.
struct RefusalCase {
  const char* file;
  records::EngineError error;
};
void PrintTo(const RefusalCase& c, std::ostream* os);

// The table's file names, sorted: a refusal table lists every file of its folder.
std::vector<std::string> table_files(std::span<const RefusalCase> table);

}  // namespace nuvex::engine::media::test
