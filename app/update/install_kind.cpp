#include "app/update/install_kind.hpp"

#include <array>
#include <string>
#include <system_error>

#include "nuvex-base/platform/data_folder.hpp"

namespace nuvex::app::update {

namespace {

// Kept in a section of its own so the bundle maker finds it; "---" is a build never packaged.
// The fixed part must not change: the bundle maker looks for it.
[[gnu::used, gnu::section(".vandu_packaging")]] constinit const char kPackagingMarker[kPackagingMarkerSize + 1] =
    "VANDU-PACKAGE-MARKER:v1:---";
static_assert(sizeof kPackagingMarker == kPackagingMarkerSize + 1);

constexpr std::array<std::string_view, 2> kSelfUpdating{"RUN", "NSS"};

}  // namespace

std::string_view packaging_marker() {
  // Read through volatile so the compiler cannot fold in the text it compiled: the file's bytes
  // are what counts.
  static const std::string marker = [] {
    std::string text;
    const volatile char* bytes = kPackagingMarker;
    for (std::size_t i = 0; i < sizeof kPackagingMarker && bytes[i] != '\0'; ++i) text += bytes[i];
    return text;
  }();
  return marker;
}

bool detect_install_kind(std::string_view marker, const std::optional<std::filesystem::path>& program) {
  if (program && program->has_parent_path()) {
    std::error_code ec;
    if (std::filesystem::exists(program->parent_path() / "portable.txt", ec)) return false;
  }
  if (marker.size() != kPackagingMarkerSize) return false;
  const std::string_view kind = marker.substr(kPackagingMarkerSize - 3);
  for (std::string_view allowed : kSelfUpdating) {
    if (kind == allowed) return true;
  }
  return false;
}

bool detect_install_kind() { return detect_install_kind(packaging_marker(), platform::program_path()); }

}  // namespace nuvex::app::update
