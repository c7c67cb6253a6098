#pragma once

#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// How model-hub downloads reach the hub. `token` is a secret: protected in the stored text,
// masked in the export and diagnostics copies.
struct HuggingFace {
  std::string endpoint;
  std::string token;
  std::string folder;
  friend bool operator==(const HuggingFace&, const HuggingFace&) = default;
};

constexpr auto json_record(std::type_identity<HuggingFace>) {
  using json::field;
  using H = HuggingFace;
  return json::record<H>("HuggingFace", field("endpoint", &H::endpoint), field("token", &H::token),
                         field("folder", &H::folder))
      .defaulted();
}

}  // namespace nuvex::core::settings
