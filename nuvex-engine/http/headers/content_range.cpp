#include "nuvex-engine/http/headers/content_range.hpp"

#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http {
namespace {

constexpr std::string_view kUnit = "bytes";

// The text after a leading "bytes" with its leading white space removed, or none.
std::optional<std::string_view> after_unit(std::string_view value) {
  value = detail::trim(value);
  // The unit is matched in lower case only, and the white space after it may be missing:
  // "bytes0-9/10" passes as well.
  if (!value.starts_with(kUnit)) return std::nullopt;
  value.remove_prefix(kUnit.size());
  return detail::trim_start(value);
}

}  // namespace

std::optional<ContentRange> parse_content_range(std::string_view value) {
  const auto rest = after_unit(value);
  if (!rest) return std::nullopt;
  const std::size_t slash = rest->find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view span = rest->substr(0, slash);
  const std::size_t dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = detail::parse_decimal(detail::trim(span.substr(0, dash)));
  const auto last = detail::parse_decimal(detail::trim(span.substr(dash + 1)));
  // Equal ends are valid, since both are inclusive: "bytes 5-5/10" is one byte.
  if (!first || !last || *last < *first) return std::nullopt;
  const std::string_view total_text = detail::trim(rest->substr(slash + 1));
  ContentRange range{*first, *last, std::nullopt};
  if (total_text != "*") {
    range.total = detail::parse_decimal(total_text);
    // An unreadable total spoils the whole value, so an absent total in the result means "*" and
    // nothing else.
    if (!range.total) return std::nullopt;
  }
  return range;
}

std::optional<std::uint64_t> parse_unsatisfied_range(std::string_view value) {
  const auto rest = after_unit(value);
  if (!rest || !rest->starts_with("*/")) return std::nullopt;
  return detail::parse_decimal(detail::trim(rest->substr(2)));
}

}  // namespace nuvex::engine::http
