#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "nuvex-core/zipdir/extract_error.hpp"

// "Extract here": a finished ZIP unpacked into a new folder beside it.
namespace nuvex::core::zipdir {

// The bytes free on the volume of a folder, none when unknown.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

struct ExtractOptions {
  FreeSpaceProbe free_space;  // empty: manager::placement::free_space_at
};

// The folder's name for a ZIP: its stem (fs::path::stem) as UTF-8 with invalid parts replaced,
// trimmed of white space; "Extracted" when that is empty or begins with ".".
std::string extract_folder_name(const std::filesystem::path& zip);

// Unpacks the ZIP into a new folder beside it ("archive", "archive (2)", ...: each made with
// mkdir, the next number taken while the name exists, so two extractions never share one) and
// returns the folder. Checks the free space against the entries' sizes before it makes anything;
// never writes outside the folder (entries without an enclosed name are skipped with a warning),
// never replaces a file (a name that exists is skipped), makes no link (link entries are skipped)
// and keeps only the rwx bits of an entry's Unix mode. When an entry fails, the folder is removed
// and its failure returned.
std::expected<std::filesystem::path, ExtractError> extract_zip_archive(const std::filesystem::path& zip,
                                                                       const ExtractOptions& options = {});

}  // namespace nuvex::core::zipdir
