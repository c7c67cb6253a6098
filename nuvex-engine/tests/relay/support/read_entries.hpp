#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::test {

// Every entry of a read, to the channel's end.
struct DrainedRead {
  std::vector<std::size_t> pieces;  // their sizes, in order
  std::string bytes;
  std::optional<std::string> failure;
};

inline DrainedRead drain_read(concurrency::Receiver<mtp::ReadEntry> entries) {
  DrainedRead out;
  while (auto entry = entries.recv()) {
    if (!*entry) {
      out.failure = entry->error();
      continue;
    }
    out.pieces.push_back((*entry)->size());
    out.bytes += **entry;
  }
  return out;
}

}  // namespace nuvex::engine::relay::test
