#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/settings/downloads.hpp"

namespace nuvex::core::manager::capture {

// The capture window's choices for one pending capture. Every key has a default, so {} and []
// are decisions with an empty id; `mode` has no null form (null is refused, a missing key is now).
struct CaptureDecision {
  std::string id;
  std::optional<std::string> file_name;  // taken as given here; sanitized where it names a file
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> category;  // an id
  std::optional<std::string> description;
  StartMode mode{start_mode::Now{}};
  std::optional<std::string> username;
  std::optional<std::string> password;
  bool remember_dir = false;  // saveDir becomes the chosen category's folder from now on
  std::optional<settings::ConflictAction> conflict;

  bool operator==(const CaptureDecision&) const = default;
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
