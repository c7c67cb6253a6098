#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"

namespace nuvex::core::manager::capture {

// The batch window's choices for one pending batch. Every key has a default; only `saveDir`
// takes null.
struct BatchDecision {
  std::string id;
  std::vector<std::string> urls;  // the picked entries, by address
  std::optional<std::filesystem::path> save_dir;  // none: each download to its category's folder
  StartMode mode{start_mode::Now{}};
  std::map<std::string, std::string> names;  // address -> the file name typed; taken as given here

  bool operator==(const BatchDecision&) const = default;
};
constexpr auto json_record(std::type_identity<BatchDecision>) {
  using json::field;
  using D = BatchDecision;
  return json::record<D>("BatchDecision", field("id", &D::id), field("urls", &D::urls), field("saveDir", &D::save_dir),
                         field("mode", &D::mode), field("names", &D::names))
      .defaulted();
}

}  // namespace nuvex::core::manager::capture
