/*
 * Turns a human-readable download line into a progress record. A destination line yields only the
 * file name; otherwise the line is split into words, the first must be a percentage, and keywords
 * after it each consume the word that follows. Sizes and speeds share one reader, and clock texts
 * have their own. An unreadable percentage rejects the line, while other unreadable values just
 * leave their fields unset. The byte count done is derived last, as it needs both percentage and
 * total.
 */
#include "nuvex-video/progress/download_line.hpp"

#include <limits>
#include <string>
#include <vector>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/float_number.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::progress {
namespace {

constexpr std::string_view kDestination = "Destination: ";

struct Unit {
  std::string_view name;
  double bytes;
};

// Names are matched exactly, including case, and the "i" decides the base: "1KiB" is 1024 bytes,
// "1KB" is 1000.
constexpr Unit kUnits[] = {
    {"B", 1.0},
    {"KiB", 1024.0},
    {"MiB", 1048576.0},
    {"GiB", 1073741824.0},
    {"TiB", 1099511627776.0},
    {"KB", 1e3},
    {"kB", 1e3},
    {"MB", 1e6},
    {"GB", 1e9},
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "3/10" (the ')' already removed) into the fragment fields; a part that does not read is left out.
void read_fragments(std::string_view word, YtdlpProgress& record) {
  const auto slash = word.find('/');
  if (slash == std::string_view::npos) return;
  record.fragment_index = text::parse_decimal(word.substr(0, slash));
  record.fragment_count = text::parse_decimal(word.substr(slash + 1));
}

}  // namespace

std::optional<std::uint64_t> parse_size_text(std::string_view text) {
  // For "10.00MiB" the scan stops at 'M', giving 10.00 * 1048576 = 10485760. An exponent is not
  // possible: "1e3B" would have the unknown unit "e3B".
  std::size_t letter = 0;
  while (letter < text.size() && !is_ascii_letter(text[letter])) ++letter;
  if (letter == text.size()) return std::nullopt;
  const auto number = text::parse_float(text.substr(0, letter));
  if (!number) return std::nullopt;
  const std::string_view unit = text.substr(letter);
  for (const Unit& u : kUnits) {
    if (u.name == unit) return text::saturating_u64(*number * u.bytes);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> parse_clock_seconds(std::string_view text) {
  // Each further part shifts the sum by 60: "01:02:03" goes 1, 62, 3723. The number of parts is
  // not limited.
  std::uint64_t seconds = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (;;) {
    const auto colon = text.find(':');
    const auto part = text::parse_decimal(text.substr(0, colon));
    if (!part) return std::nullopt;
    // Held to the range rather than wrapped.
    seconds = seconds > (kMax - *part) / 60 ? kMax : seconds * 60 + *part;
    if (colon == std::string_view::npos) return seconds;
    text.remove_prefix(colon + 1);
  }
}

std::optional<YtdlpProgress> parse_download_line(std::string_view rest) {
  YtdlpProgress record;
  record.stage = YtdlpStage::Downloading;
  record.status = "downloading";
  // Tested before the split into words, so a path with spaces stays whole.
  if (rest.starts_with(kDestination)) {
    record.filename = std::string(rest.substr(kDestination.size()));
    return record;
  }
  const std::vector<std::string_view> words = text::split_at_white_space(rest);
  if (words.empty() || !words[0].ends_with('%')) return std::nullopt;
  const auto percent = text::parse_float(words[0].substr(0, words[0].size() - 1));
  if (!percent) return std::nullopt;
  record.percent = percent;

  bool estimate = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (i + 1 >= words.size()) break;  // a keyword as the last word leaves its field out
    if (word == "of") {
      std::string_view size = words[++i];
      // The tilde may stand alone ("of ~ 10.00MiB") or be attached ("of ~10.00MiB"); the first
      // form takes one more word.
      if (size == "~") {
        estimate = true;
        if (i + 1 >= words.size()) break;
        size = words[++i];
      }
      if (size.starts_with('~')) {
        estimate = true;
        size.remove_prefix(1);
      }
      record.total_bytes = parse_size_text(size);
    } else if (word == "at") {
      std::string_view speed = words[++i];
      while (speed.ends_with("/s")) speed.remove_suffix(2);
      // An unreadable speed leaves the field empty; "1.00MiB/s" becomes 1048576.
      if (const auto bytes = parse_size_text(speed)) record.speed = static_cast<double>(*bytes);
    } else if (word == "ETA") {
      record.eta = parse_clock_seconds(words[++i]);
    } else if (word == "(frag") {
      std::string_view fragments = words[++i];
      while (fragments.ends_with(')')) fragments.remove_suffix(1);
      read_fragments(fragments, record);
    }
  }
  // The mark is dropped when the total itself did not read, so an estimate always comes with a
  // number.
  record.total_is_estimate = estimate && record.total_bytes.has_value();
  if (record.total_bytes) {
    // For example, 45.3% of 10485760 is 4750049.28, stored as 4750049.
    record.downloaded_bytes = text::saturating_u64(*percent * static_cast<double>(*record.total_bytes) / 100.0);
  }
  return record;
}

}  // namespace nuvex::video::progress
