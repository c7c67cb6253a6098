#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/settings/downloads.hpp"

namespace nuvex::core::manager::capture {

// The capture window's answer for one pending capture. A given text is used as it came, an empty
// one included; an absent one keeps the capture's proposal.
struct CaptureDecision {
  std::string id;
  std::optional<std::string> file_name;
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> category;
  std::optional<std::string> description;
  StartMode mode{start_mode::Now{}};
  std::optional<std::string> username;  // given: replaces the user name and, with it, the password
  std::optional<std::string> password;  // ignored without a user name
  bool remember_dir = false;            // the folder becomes the chosen category's own
  std::optional<settings::ConflictAction> conflict;  // none: rename
};

constexpr auto json_record(std::type_identity<CaptureDecision>) {
  using json::field;
  using D = CaptureDecision;
  return json::record<D>("CaptureDecision", field("id", &D::id), field("fileName", &D::file_name),
                         field("saveDir", &D::save_dir), field("category", &D::category),
                         field("description", &D::description), field("mode", &D::mode),
                         field("username", &D::username), field("password", &D::password),
                         field("rememberDir", &D::remember_dir), field("conflict", &D::conflict))
      .defaulted();
}

}  // namespace nuvex::core::manager::capture
