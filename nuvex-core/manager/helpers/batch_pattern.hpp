#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::core::manager::helpers {

// The most addresses one batch pattern may give (inclusive).
inline constexpr std::uint64_t kBatchUrlLimit = 10000;

// The most text, in bytes, all the addresses of one batch pattern may hold together (inclusive):
// each address carries the pattern's whole literal text, so a long pasted pattern could otherwise
// build gigabytes.
inline constexpr std::uint64_t kBatchTextLimit = 16 * 1024 * 1024;

// Why a batch pattern was refused.
struct BatchPatternError {
  enum class Kind : std::uint8_t { InvalidRange = 0, TooManyUrls = 1, TooMuchText = 2 };

  Kind kind = Kind::InvalidRange;
  std::string range;        // InvalidRange: the text between the brackets
  std::uint64_t count = 0;  // TooManyUrls: the addresses the pattern gives; TooMuchText: their bytes (saturated)

  static BatchPatternError invalid_range(std::string range) {
    return {Kind::InvalidRange, std::move(range), 0};
  }
  static BatchPatternError too_many_urls(std::uint64_t count) {
    return {Kind::TooManyUrls, {}, count};
  }
  static BatchPatternError too_much_text(std::uint64_t bytes) {
    return {Kind::TooMuchText, {}, bytes};
  }

  // "invalid range [1-10:0]", "pattern expands to 10001 URLs (limit 10000)",
  // "pattern expands to 1200050000 bytes of URLs (limit 16777216)"
  std::string message() const;

  bool operator==(const BatchPatternError&) const = default;
};

// Expands every bracketed numeric ("[1-10]", "[001-100]", "[1-10:3]") or letter ("[a-e:2]")
// range of a pattern into the list of addresses, the first range varying slowest. Brackets that
// are not well-formed ranges stay literal text. The count and the total size of the addresses are
// checked before any address is built.
std::expected<std::vector<std::string>, BatchPatternError> expand_batch_pattern(
    std::string_view pattern);

}  // namespace nuvex::core::manager::helpers
