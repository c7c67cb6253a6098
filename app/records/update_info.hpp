#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::app::records {

// One update offer: the answer of `check_update` (null when there is nothing newer) and each
// entry of `list_updates`.
struct UpdateInfo {
  std::string version;
  std::string current;  // the installed version
  std::optional<std::string> notes;
  bool can_install = false;
  std::string channel;
  std::optional<std::string> build;
  std::optional<std::string> date;
  bool downgrade = false;
  friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
constexpr auto json_record(std::type_identity<UpdateInfo>) {
  using json::field;
  using U = UpdateInfo;
  return json::record<U>("UpdateInfo", field("version", &U::version), field("current", &U::current),
                         field("notes", &U::notes), field("canInstall", &U::can_install), field("channel", &U::channel),
                         field("build", &U::build), field("date", &U::date), field("downgrade", &U::downgrade));
}

}  // namespace nuvex::app::records
