#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

namespace nuvex::json {

// Where a fault was seen in a JSON text: the line counts from 1, the column counts bytes from 1
// within the line (0 when nothing of the line has been read yet).
struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// A refused read or write. `reason` is the fixed message ("trailing characters", "missing field
// `pid`"); faults found in a text also carry the position, which message() appends.
struct Error {
  std::string reason;
  std::optional<Position> position;

  // The reason, followed by " at line L column C" when the fault came from a text.
  std::string message() const;
};

template <typename T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string reason) { return std::unexpected(Error{std::move(reason), std::nullopt}); }

}  // namespace nuvex::json
