#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an imported download list holds, before it becomes downloads.
namespace nuvex::core::manager::helpers {

// One download to add: its address and what the file names of it.
struct ImportEntry {
  std::string url;
  std::optional<std::string> file_name;
  std::optional<std::string> save_dir;
  std::optional<std::string> description;
  friend bool operator==(const ImportEntry&, const ImportEntry&) = default;
};

// The entries of an imported text. JSON text gives the elements of a list file's `items` that are
// objects with a text `url` (with `fileName`, `saveDir` and `description` where they are texts;
// every other key is ignored); any other JSON value gives none. Text that is not JSON is read as
// lines (`link_lines`).
std::vector<ImportEntry> read_import_entries(std::string_view text);

}  // namespace nuvex::core::manager::helpers
