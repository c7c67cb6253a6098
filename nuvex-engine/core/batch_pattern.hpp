#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::engine::core {

// The most addresses one batch pattern may give (inclusive).
inline constexpr std::uint64_t kBatchUrlLimit = 10000;

// Why a batch pattern was refused.
struct BatchPatternError {
  enum class Kind : std::uint8_t { InvalidRange = 0, TooManyUrls = 1 };

  Kind kind = Kind::InvalidRange;
  std::string range;        // InvalidRange: the text between the brackets
  std::uint64_t count = 0;  // TooManyUrls: the addresses the pattern gives (saturated)

  static BatchPatternError invalid_range(std::string range) {
    return {Kind::InvalidRange, std::move(range), 0};
  }
  static BatchPatternError too_many_urls(std::uint64_t count) {
    return {Kind::TooManyUrls, {}, count};
  }

  // "invalid range [1-10:0]", "pattern expands to 10001 URLs (limit 10000)"
  std::string message() const;

  bool operator==(const BatchPatternError&) const = default;
};

// Expands every bracketed numeric ("[1-10]", "[001-100]", "[1-10:3]") or letter ("[a-e:2]")
// range of a pattern into the list of addresses, the first range varying slowest. Brackets that
// are not well-formed ranges stay literal text.
std::expected<std::vector<std::string>, BatchPatternError> expand_batch_pattern(
    std::string_view pattern);

}  // namespace nuvex::engine::core
