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

// The batch window's answer: which of the batch's addresses to add, into one folder or each into
// its category's, how to start them, and the names the user typed (by address).
struct BatchDecision {
  std::string id;
  std::vector<std::string> urls;
  std::optional<std::filesystem::path> save_dir;
  StartMode mode{start_mode::Now{}};
  std::map<std::string, std::string> names;
};

constexpr auto json_record(std::type_identity<BatchDecision>) {
  using json::field;
  using D = BatchDecision;
  return json::record<D>("BatchDecision", field("id", &D::id), field("urls", &D::urls), field("saveDir", &D::save_dir),
                         field("mode", &D::mode), field("names", &D::names))
      .defaulted();
}

}  // namespace nuvex::core::manager::capture
