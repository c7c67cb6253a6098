#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nuvex::video::index {

// The file has no usable index where one is expected; `reason` is one of the index reader's
// short texts.
struct NoIndex {
  std::string reason;
  friend bool operator==(const NoIndex&, const NoIndex&) = default;
};

// The index can only be read once the first `bytes` bytes of the file are at hand.
struct NeedMore {
  std::uint64_t bytes = 0;
  friend bool operator==(const NeedMore&, const NeedMore&) = default;
};

// Why the media index reader gives no index.
using MediaIndexError = std::variant<NoIndex, NeedMore>;

// "no index at the start of the file: <reason>" or "the index goes on past the bytes read (needs
// <bytes>)".
std::string message(const MediaIndexError& error);

}  // namespace nuvex::video::index
