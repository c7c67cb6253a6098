/*
 * Turns three small files into values and folds every failure, whether of reading or of parsing,
 * into a default result, so callers get no error to handle. The version and last-seen readers work
 * on plain text, while the browsers reader goes through the JSON parser. No state is kept, so each
 * call reads its file again.
 */
#include "nuvex-core/manager/presence/extension_records.hpp"

#include <charconv>
#include <limits>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/platform/whole_file.hpp"

namespace nuvex::core::manager::presence {

namespace {
std::optional<std::string> non_blank(std::string_view line) {
  std::string_view trimmed = text::trim(line);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}
}  // namespace

ExtensionVersion read_extension_version(const std::filesystem::path& data_dir) {
  std::string text = platform::read_whole_file(data_dir / "extension-version").value_or("");
  std::string_view rest = text;
  std::size_t first_end = rest.find('\n');
  std::string_view first = rest.substr(0, first_end);
  std::string_view second;
  // Without a newline the first line is the whole text and second stays empty, which non_blank
  // turns into none. Lines past the second are ignored.
  if (first_end != std::string_view::npos) {
    rest.remove_prefix(first_end + 1);
    second = rest.substr(0, rest.find('\n'));
  }
  return {non_blank(first), non_blank(second)};
}

std::int64_t parse_extension_seen(std::string_view text) {
  text = text::trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // One sign at most: a lone "-" and "+-5" both give 0.
  if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
  // Read unsigned because the magnitude of the lowest int64, 9223372036854775808, is one more than
  // an int64 can hold.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // from_chars stops at the first non-digit, so the end check is what rejects "12x"; a number past
  // 64 bits sets ec.
  if (ec != std::errc{} || end != text.data() + text.size()) return 0;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) return magnitude <= max ? static_cast<std::int64_t>(magnitude) : 0;
  if (magnitude <= max) return -static_cast<std::int64_t>(magnitude);
  // max + 1 is valid only with a minus sign and is returned as min() directly, since it has no
  // positive int64 to negate.
  return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : 0;
}

std::int64_t read_extension_seen(const std::filesystem::path& data_dir) {
  auto text = platform::read_whole_file(data_dir / "extension-seen");
  return text ? parse_extension_seen(*text) : 0;
}

std::map<std::string, std::int64_t> read_extension_browsers(const std::filesystem::path& data_dir) {
  auto text = platform::read_whole_file(data_dir / "extension-browsers.json");
  if (!text) return {};
  auto tree = json::parse(*text);
  const json::Object* object = tree ? tree->as_object() : nullptr;
  if (object == nullptr) return {};
  std::map<std::string, std::int64_t> browsers;
  for (const auto& [name, value] : *object) {
    if (const std::int64_t* i = value.as_i64()) {
      browsers.emplace(name, *i);
    } else if (const std::uint64_t* u = value.as_u64();
               u != nullptr && *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      browsers.emplace(name, static_cast<std::int64_t>(*u));
    } else {
      // One value that is no fitting integer voids the whole result, names already gathered
      // included: {"a":1,"b":"x"} gives an empty map.
      return {};
    }
  }
  return browsers;
}

}  // namespace nuvex::core::manager::presence
