#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::core::hub {

enum class RepoKind { model, dataset };
constexpr auto json_enum(std::type_identity<RepoKind>) {
  return json::enumeration<RepoKind>("RepoKind", {{RepoKind::model, "model"}, {RepoKind::dataset, "dataset"}});
}

// One repository: "owner/name", and from a folder link its revision and folder.
struct HubRef {
  std::string repo;
  std::optional<std::string> revision;
  std::optional<std::string> path;  // segments joined by "/", none leading or trailing
  RepoKind kind = RepoKind::model;
  bool operator==(const HubRef&) const = default;
};

// A link to one repository, or the download address made from a single file's page.
struct RepoLink {
  HubRef ref;
  bool operator==(const RepoLink&) const = default;
};
struct FileLink {
  std::string download_url;
  bool operator==(const FileLink&) const = default;
};
using HubLink = std::variant<RepoLink, FileLink>;

// 1 to 96 ASCII letters, digits, "-", "." and "_"; not starting with "-" or "."; no "..".
bool is_repo_name_part(std::string_view text);

// Whether the text is a repository id that may become folder levels and page addresses: exactly
// "owner/name", both parts passing is_repo_name_part and the owner not one of the hub's own pages.
bool is_repo_id(std::string_view id);

// What a typed or pasted text names on the hub: a link (holding "://") on the public hub, its
// short or mirror host or the endpoint's host (without "www."), or a bare "owner/name" or
// "datasets/owner/name". A download link ("resolve") and anything unrecognised give none. Pure.
std::optional<HubLink> parse_hub_link(std::string_view input, std::string_view endpoint);

}  // namespace nuvex::core::hub
