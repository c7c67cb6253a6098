#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-core/settings/bounds.hpp"

namespace nuvex::core::settings {

enum class BypassKey { alt, ctrl, shift, none };
constexpr auto json_enum(std::type_identity<BypassKey>) {
  return json::enumeration<BypassKey>(
      "BypassKey",
      {{BypassKey::alt, "alt"}, {BypassKey::ctrl, "ctrl"}, {BypassKey::shift, "shift"}, {BypassKey::none, "none"}});
}

// The built-in lists of the default capture section, in their order.
std::vector<std::string> builtin_capture_extensions();  // 68 entries, lower case, no dots
std::vector<std::string> builtin_capture_mime_types();  // 8 entries
std::vector<std::string> builtin_excluded_sites();      // 3 entries

// Which browser downloads are taken over. A default-constructed record is the default section.
struct Capture {
  bool enabled = true;
  std::vector<std::string> extensions = builtin_capture_extensions();
  std::vector<std::string> mime_types = builtin_capture_mime_types();
  std::vector<std::string> excluded_sites = builtin_excluded_sites();
  std::uint64_t min_size_kb = 0;  // units of 1024 bytes; 0: no lower limit
  BypassKey bypass_key = BypassKey::alt;
  bool video_button = true;
  std::uint32_t video_min_duration_secs = 0;
  friend bool operator==(const Capture&, const Capture&) = default;
};

constexpr auto json_record(std::type_identity<Capture>) {
  using bounds::bounded_field;
  using json::field;
  using C = Capture;
  return json::record<C>("Capture", field("enabled", &C::enabled), field("extensions", &C::extensions),
                         field("mimeTypes", &C::mime_types), field("excludedSites", &C::excluded_sites),
                         bounded_field(bounds::kCaptureMinSizeKb, &C::min_size_kb), field("bypassKey", &C::bypass_key),
                         field("videoButton", &C::video_button),
                         bounded_field(bounds::kVideoMinDurationSecs, &C::video_min_duration_secs))
      .defaulted();
}

}  // namespace nuvex::core::settings
