/*
 * Turns a Range field into optional first and last positions, then resolves these against a body
 * length to a half-open span. Both ends stay optional because a missing first position means a
 * suffix length. Bad syntax yields none, while a well-formed range that does not fit the body is
 * reported as unsatisfiable.
 */
#include "testing/http_server/detail/range.hpp"

#include <algorithm>
#include <charconv>

namespace nuvex::testing::http_server::detail {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The whole text must be digits that fit 64 bits, so "12x" and "+5" are refused.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ByteRange> parse_single_range(std::string_view field) {
  field = trim(field);
  constexpr std::string_view kUnit = "bytes=";
  if (field.size() < kUnit.size() || !iequals(field.substr(0, kUnit.size()), kUnit)) return std::nullopt;
  field = trim(field.substr(kUnit.size()));
  if (field.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = field.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first_text = trim(field.substr(0, dash));
  const auto last_text = trim(field.substr(dash + 1));
  ByteRange range;
  if (!first_text.empty()) {
    range.first = number(first_text);
    if (!range.first) return std::nullopt;
  }
  if (!last_text.empty()) {
    range.last = number(last_text);
    if (!range.last) return std::nullopt;
  }
  // "bytes=-" names no position at all. Refusing it here also lets `resolve_range` read `last`
  // unchecked when `first` is absent.
  if (!range.first && !range.last) return std::nullopt;
  if (range.first && range.last && *range.last < *range.first) return std::nullopt;
  return range;
}

ResolvedRange resolve_range(const ByteRange& range, std::uint64_t total) {
  if (!range.first) {
    const std::uint64_t length = *range.last;
    if (length == 0 || total == 0) return {RangeFit::unsatisfiable, {}};
    // For a suffix, `last` is a length: 500 of 1000 bytes gives [500, 1000), and 500 of 200 gives
    // the whole body.
    return {RangeFit::satisfiable, {total - std::min(length, total), total}};
  }
  if (*range.first >= total) return {RangeFit::unsatisfiable, {}};
  const std::uint64_t end = range.last ? std::min(*range.last + 1, total) : total;
  return {RangeFit::satisfiable, {*range.first, end}};
}

}  // namespace nuvex::testing::http_server::detail
