#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"

namespace nuvex::app::records {

// The answer of `update_config`: the stored update state as the settings page shows it (without
// the installation in flight), the running version and whether this copy may update itself.
// Keys in byte order.
struct UpdateConfigView {
  bool can_install = false;
  std::string channel;
  std::string current;
  std::string dev_feed;
  std::vector<json::Value> history;
  std::optional<std::string> last_error;
  std::string stable_feed;
  friend bool operator==(const UpdateConfigView&, const UpdateConfigView&) = default;
};
constexpr auto json_record(std::type_identity<UpdateConfigView>) {
  using json::field;
  using U = UpdateConfigView;
  return json::record<U>("UpdateConfigView", field("canInstall", &U::can_install), field("channel", &U::channel),
                         field("current", &U::current), field("devFeed", &U::dev_feed), field("history", &U::history),
                         field("lastError", &U::last_error), field("stableFeed", &U::stable_feed));
}

}  // namespace nuvex::app::records
