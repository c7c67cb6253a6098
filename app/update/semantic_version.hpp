#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

// Semantic versions (major.minor.patch, pre-release and build identifiers) in the order the
// update feed sorts its releases by.
namespace nuvex::app::update {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // identifiers after "-"
  std::vector<std::string> build;  // identifiers after "+"

  // Strict Semantic Versioning 2.0 text: three numbers without leading zeros, identifiers of
  // [0-9A-Za-z-], numeric pre-release identifiers without leading zeros. A refusal says why
  // ("unexpected end of input while parsing minor version number").
  static std::expected<SemanticVersion, std::string> parse(std::string_view text);

  // The canonical text ("1.2.3-beta.1+7").
  std::string text() const;

  // Precedence first (a pre-release below its release, identifiers one by one, numeric below
  // alphanumeric, a shorter list below a longer), then, only when that is equal, build metadata:
  // none lowest, then the same rules, where of two numeric identifiers of equal value the one
  // with more leading zeros is higher. So 1.2.3+2 is above 1.2.3, and versions differing only in
  // build metadata are distinct.
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) = default;
};

}  // namespace nuvex::app::update
