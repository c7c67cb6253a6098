#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-core/settings/downloads.hpp"

namespace nuvex::core::manager::jobs {

// What the capture flow or an add path knows of one link before it becomes a download request
// (request_value_for_capture). Texts are as given: captured ones come from the browser
// extension and are outside input.
struct LinkRecord {
  std::string url;
  std::vector<std::string> mirrors;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value; in the order given
  std::optional<std::string> file_name;
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> referer;
  std::optional<std::string> cookies;
  std::optional<std::string> user_agent;
  std::string method;  // "post" in any case means POST; anything else GET
  std::optional<std::string> body;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> checksum;  // the text checksum_from_text reads
  settings::ConflictAction conflict = settings::ConflictAction::ask;

  bool operator==(const LinkRecord&) const = default;
};

}  // namespace nuvex::core::manager::jobs
