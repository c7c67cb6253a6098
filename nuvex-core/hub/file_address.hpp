#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-core/hub/hub_link.hpp"

// Where one repository file is fetched from and where it is saved.
namespace nuvex::core::hub {

// The file's download address: the endpoint without trailing "/", "datasets/" for a dataset, the
// repo as it is, "/resolve/", the revision and each part of the path percent-encoded (controls,
// non-ASCII, space, '"', "#", "%", "/", "<", ">", "?", "`", "{", "}"; a "/" in the revision
// becomes "%2F").
std::string hub_resolve_url(std::string_view endpoint, RepoKind kind, std::string_view repo,
                            std::string_view revision, std::string_view path);

// The local path of a repository file under `base`, each part through `sanitize_file_name`; none
// when a part is empty, ".", "..", or holds ":" or a backslash (so a leading, trailing or doubled
// "/" is refused too). The result never leaves `base`. Touches no disk.
std::optional<std::filesystem::path> safe_relative_path(const std::filesystem::path& base, std::string_view path);

}  // namespace nuvex::core::hub
