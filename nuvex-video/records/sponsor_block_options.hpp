#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// What happens to sponsor segments: nothing, marked as chapters, or cut out.
enum class SponsorBlockMode { off, mark, remove };

constexpr auto json_enum(std::type_identity<SponsorBlockMode>) {
  return json::enumeration<SponsorBlockMode>(
      "SponsorBlockMode", {{SponsorBlockMode::off, "off"}, {SponsorBlockMode::mark, "mark"}, {SponsorBlockMode::remove, "remove"}});
}

// The sponsor-segment options of a video download; missing keys take these defaults.
struct SponsorBlockOptions {
  SponsorBlockMode mode = SponsorBlockMode::off;
  std::vector<std::string> categories{"sponsor", "selfpromo", "interaction"};
  friend bool operator==(const SponsorBlockOptions&, const SponsorBlockOptions&) = default;
};

constexpr auto json_record(std::type_identity<SponsorBlockOptions>) {
  using json::field;
  using S = SponsorBlockOptions;
  return json::record<S>("SponsorBlockOptions", field("mode", &S::mode), field("categories", &S::categories)).defaulted();
}

}  // namespace nuvex::video::records
