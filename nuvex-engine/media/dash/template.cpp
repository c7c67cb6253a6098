/*
 * Expands the dollar-delimited identifiers of a DASH URL template in one pass from left to right.
 * Literal text is copied up to the next "$", then the text before the closing "$" is split at "%"
 * into a name and a format, which format_width checks. Inserted text is not scanned again, so a
 * "$" inside a representation id stays literal.
 */
#include "nuvex-engine/media/dash/template.hpp"

#include <fmt/format.h>

#include <optional>

namespace nuvex::engine::media {
namespace {

using records::EngineError;

// The width of a format "[0...][+]digits d"; none when it is malformed or wider than 65535.
std::optional<std::size_t> format_width(std::string_view format) {
  if (!format.ends_with('d')) return std::nullopt;
  format.remove_suffix(1);
  while (format.starts_with('0')) format.remove_prefix(1);
  if (format.starts_with('+')) {
    format.remove_prefix(1);
    if (format.empty()) return std::nullopt;  // a lone sign
  }
  // With no digits left the width stays 0, so "d" and "0d" ask for no padding, while "05d" gives
  // 5.
  std::size_t width = 0;
  for (const char c : format) {
    if (c < '0' || c > '9') return std::nullopt;
    width = width * 10 + static_cast<std::size_t>(c - '0');
    // Testing after each digit also keeps the sum from overflowing on a long run of digits.
    if (width > 65535) return std::nullopt;
  }
  return width;
}

}  // namespace

std::expected<std::string, EngineError> expand_dash_template(std::string_view pattern,
                                                             std::string_view representation_id,
                                                             std::uint64_t number, std::uint64_t time,
                                                             std::uint64_t bandwidth) {
  std::string out;
  out.reserve(pattern.size() + 16);
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::size_t open = pattern.find('$', pos);
    if (open == std::string_view::npos) {
      out.append(pattern.substr(pos));
      break;
    }
    out.append(pattern.substr(pos, open - pos));
    const std::size_t close = pattern.find('$', open + 1);
    if (close == std::string_view::npos) {
      return std::unexpected(EngineError::dash(fmt::format("unterminated identifier in template {}", pattern)));
    }
    // The position moves past the closing "$" before the branches, so each `continue` resumes
    // behind the identifier.
    pos = close + 1;
    const std::string_view identifier = pattern.substr(open + 1, close - open - 1);
    if (identifier.empty()) {
      out.push_back('$');
      continue;
    }
    const std::size_t percent = identifier.find('%');
    // Without a "%" the position is npos and substr takes the whole identifier.
    const std::string_view name = identifier.substr(0, percent);
    if (name == "RepresentationID") {
      out.append(representation_id);
      continue;
    }
    std::uint64_t value = 0;
    if (name == "Number") {
      value = number;
    } else if (name == "Time") {
      value = time;
    } else if (name == "Bandwidth") {
      value = bandwidth;
    } else {
      return std::unexpected(EngineError::unsupported(fmt::format("DASH template identifier ${}$", name)));
    }
    std::size_t width = 0;
    if (percent != std::string_view::npos) {
      const std::string_view format = identifier.substr(percent + 1);
      const auto parsed = format_width(format);
      if (!parsed) return std::unexpected(EngineError::dash(fmt::format("bad format {} in template", format)));
      width = *parsed;
    }
    // The width is a minimum: "$Number%05d$" with number 42 gives "00042", and a value with more
    // digits is written in full.
    fmt::format_to(std::back_inserter(out), "{:0{}}", value, width);
  }
  return out;
}

}  // namespace nuvex::engine::media
