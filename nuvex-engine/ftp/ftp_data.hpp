#pragma once

#include <string>
#include <variant>

#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

// What one read of a retrieval (RETR) gives.
namespace nuvex::engine::ftp {

// The data connection reached end of file and the server confirmed the transfer (226 or 250).
struct DataEnd {};
// No data came before the deadline.
struct DataTimeout {};
// The retrieval failed after it started: a read error of the data connection ("Connection reset
// by peer"), or "transfer not confirmed: <reply>" when the final reply was not 226 or 250 ("no
// reply" when none came).
struct DataFailure {
  std::string text;
};

using DataOutcome = std::variant<segmented::Block, DataEnd, DataFailure, DataTimeout, segmented::Stopped>;

}  // namespace nuvex::engine::ftp
