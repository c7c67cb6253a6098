/*
 * Splits the text at its first colon, settles the algorithm from the name before it or from the
 * length of the bare value, then trims, lower-cases and checks the digits in one path shared by
 * both forms.
 */
#include "nuvex-core/manager/jobs/checksum_text.hpp"

#include <algorithm>
#include <string>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::ChecksumAlgo;

std::optional<ChecksumAlgo> algo_named(std::string_view name) {
  const std::string lower = text::ascii_lower(text::trim(name));
  if (lower == "md5") return ChecksumAlgo::Md5;
  if (lower == "sha1" || lower == "sha-1") return ChecksumAlgo::Sha1;
  if (lower == "sha256" || lower == "sha-256") return ChecksumAlgo::Sha256;
  return std::nullopt;
}

ChecksumAlgo algo_of_length(std::size_t digits) {
  if (digits == 40) return ChecksumAlgo::Sha1;
  if (digits == 32) return ChecksumAlgo::Md5;
  return ChecksumAlgo::Sha256;
}

// Knows lower case only, since the digits have been through ascii_lower by then: "AB" arrives as
// "ab".
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::optional<engine::records::ExpectedChecksum> checksum_from_text(std::string_view text) {
  std::optional<ChecksumAlgo> algo;
  std::string_view value = text;
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    algo = algo_named(text.substr(0, colon));
    if (!algo) return std::nullopt;
    value = text.substr(colon + 1);
  } else {
    algo = algo_of_length(text::trim(text).size());
  }
  std::string hex = text::ascii_lower(text::trim(value));
  // The empty test is needed because all_of is true for an empty range, so "md5:" would otherwise
  // pass. A second colon also ends here, as it is no hexadecimal digit.
  if (hex.empty() || !std::all_of(hex.begin(), hex.end(), is_hex_digit)) return std::nullopt;
  return engine::records::ExpectedChecksum{*algo, std::move(hex)};
}

}  // namespace nuvex::core::manager::jobs
