#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Which files a list of dropped paths packs into a ZIP archive, and under which names.
namespace nuvex::video::media {

// One file of the archive: where it is read from, and its name there ("docs/sub/c.txt").
struct PackEntry {
  std::filesystem::path source;
  std::string name;
  friend bool operator==(const PackEntry&, const PackEntry&) = default;
};

// A file name as one part of an entry name: invalid UTF-8 as U+FFFD, and "\" and the control
// characters as "_", since other systems' extractors take "\" for a separator ("..\x.bat" would
// leave the folder it is extracted into).
std::string entry_name_component(const std::filesystem::path& file_name);

// Whether a's file name sorts before b's, comparing the names' bytes ("B" before "a", "a" before
// "ab"; equal names are not ordered).
bool file_name_order(const std::filesystem::directory_entry& a, const std::filesystem::directory_entry& b);

// One archive name per input: its file name (entry_name_component), or, when an earlier input
// took it (ASCII case ignored), "stem (N).ext" for the first free N from 2 to 9999.
std::vector<std::string> archive_top_names(const std::vector<std::filesystem::path>& inputs);

// Appends the files under the folder in name order, "prefix/name", walking sub-folders; symbolic
// links are skipped, and so are folders and entries that cannot be read.
void walk_pack_folder(const std::filesystem::path& folder, const std::string& prefix, std::vector<PackEntry>& entries);

// The entries of the inputs in order: a folder (links followed) by its files, anything else as
// itself, even when it cannot be read (packing it fails then).
std::vector<PackEntry> collect_pack_entries(const std::vector<std::filesystem::path>& inputs);

// The sum of the entries' sizes; a file whose size cannot be read counts 0. Blocking.
std::uint64_t total_input_size(const std::vector<std::filesystem::path>& inputs);

}  // namespace nuvex::video::media
