/*
 * Settles whether the web views draw in software from one environment variable and the GL
 * renderer's name, matched against a short list of name parts.
 */
#include "app/gtk/view_drawing.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace nuvex::app::gtk {
namespace {

// Entries must be in lower case, since only the renderer's name is lowered before the search.
constexpr std::array<std::string_view, 6> kSoftware = {
    "swiftshader", "llvmpipe", "softpipe", "basic render", "microsoft basic", "software"};

}  // namespace

std::span<const std::string_view> software_renderer_names() { return kSoftware; }

bool views_composite() {
  const char* disable_compositing = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  // Unset or "0" gives true; "1" or an empty value gives false.
  return disable_compositing == nullptr || std::string_view(disable_compositing) == "0";
}

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::any_of(kSoftware, [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool views_draw_in_software(bool composite, const std::optional<std::string>& renderer) {
  return !composite || (renderer && is_software_renderer(*renderer));
}

}  // namespace nuvex::app::gtk
