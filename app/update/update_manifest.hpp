#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/update/semantic_version.hpp"
#include "nuvex-base/json/value.hpp"

// One release as a feed's manifest describes it (`latest.json` is one manifest object,
// `releases.json` an array of them).
namespace nuvex::app::update {

// The package this build installs: `platforms`.`linux-x86_64`.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
inline constexpr std::string_view kNoPackageText = "latest.json has no Linux package";

struct UpdateManifest {
  SemanticVersion version;
  std::string file;       // the package's name in the feed's folder
  std::string signature;  // its minisign signature, as the manifest gives it
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<std::string> build;
  friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

// Whether a package name may be joined to the feed's folder or address: not empty, ".", "..",
// and without "/", "\", NUL or another control character.
bool is_plain_file_name(std::string_view name);

// The release an object describes: a string `version` (leading "v"s dropped) that parses, a
// string `platforms`.`linux-x86_64`.`url` whose last segment (after "/" or "\") is a plain file
// name, and a string `signature` beside it; `notes`, `pub_date` and `build` when they are
// strings. None for anything else.
std::optional<UpdateManifest> parse_update_manifest(const json::Value& value);

// The bytes without a leading UTF-8 byte order mark.
std::string_view without_bom(std::string_view bytes);

}  // namespace nuvex::app::update
