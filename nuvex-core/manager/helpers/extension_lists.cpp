#include "nuvex-core/manager/helpers/extension_lists.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::helpers {
namespace {

constexpr std::array<std::string_view, 19> kMediaExtensions = {
    "ts", "mp4", "m4v", "mkv", "mov", "avi", "flv", "3gp", "ogv", "mp3",
    "m4a", "aac", "ogg", "oga", "wav", "webm", "opus", "flac", "weba"};

std::string_view without_leading_dots(std::string_view text) {
  const auto first = text.find_first_not_of('.');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

std::set<std::string> normalize_extensions(std::span<const std::string> texts) {
  std::set<std::string> out;
  for (const auto& text : texts) out.insert(text::ascii_lower(without_leading_dots(text)));
  return out;
}

std::vector<std::string> clean_category_extensions(std::span<const std::string> texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) {
    const auto cleaned = without_leading_dots(text::trim(text));
    if (!cleaned.empty()) out.push_back(text::ascii_lower(cleaned));
  }
  return out;
}

std::vector<std::string> upper_extensions(std::span<const std::string> texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& text : texts) out.push_back(text::ascii_upper(without_leading_dots(text)));
  return out;
}

std::optional<std::string> is_media_extension(std::string_view extension) {
  auto lower = text::ascii_lower(extension);
  if (std::ranges::find(kMediaExtensions, lower) == kMediaExtensions.end()) return std::nullopt;
  return lower;
}

}  // namespace nuvex::core::manager::helpers
