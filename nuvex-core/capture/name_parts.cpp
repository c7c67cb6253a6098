/*
 * Splits names without copying: the results are views into the caller's text, which must outlive
 * them. Extension and stem both start from the last component and share one rule for the dot.
 */
#include "nuvex-core/capture/name_parts.hpp"

namespace nuvex::core::capture {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::string_view> last_component(std::string_view name) {
  while (!name.empty()) {
    while (!name.empty() && is_separator(name.back())) name.remove_suffix(1);
    std::size_t start = name.size();
    while (start > 0 && !is_separator(name[start - 1])) --start;
    std::string_view component = name.substr(start);
    if (component.empty()) return std::nullopt;
    if (component == ".") {
      // Drops the "." and looks again: "dir/clip.mp4/." becomes "dir/clip.mp4/", and the next
      // round gives "clip.mp4".
      name = name.substr(0, start);
      continue;
    }
    if (component == "..") return std::nullopt;
    return component;
  }
  return std::nullopt;
}

std::optional<std::string_view> name_extension(std::string_view name) {
  auto component = last_component(name);
  if (!component) return std::nullopt;
  std::size_t dot = component->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return component->substr(dot + 1);
}

std::optional<std::string_view> name_stem(std::string_view name) {
  auto component = last_component(name);
  if (!component) return std::nullopt;
  std::size_t dot = component->rfind('.');
  // A leading dot does not start an extension, so ".profile" is its own stem, while "a.tar.gz"
  // gives "a.tar".
  if (dot == std::string_view::npos || dot == 0) return component;
  return component->substr(0, dot);
}

}  // namespace nuvex::core::capture
