/*
 * Turns the chosen paths into the flat list of files an archive holds. Inputs first get top-level
 * names that avoid the earlier ones; folders are then walked depth first with that name as prefix,
 * and other inputs become entries directly. The size total repeats this collection, so it follows
 * the same rules but reads the disk again.
 */
#include "nuvex-video/media/pack/pack_entries.hpp"

#include <algorithm>
#include <system_error>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/media/file_name_parts.hpp"

namespace nuvex::video::media {

namespace fs = std::filesystem;

namespace {

// Both sides are folded because "A.txt" and "a.txt" would become one file where the file system
// ignores case.
bool taken(const std::vector<std::string>& names, const std::string& name) {
  const std::string folded = text::ascii_lower(name);
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return text::ascii_lower(n) == folded; });
}

}  // namespace

std::string entry_name_component(const fs::path& file_name) {
  std::string name = text::to_valid_utf8(file_name.string());
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  return name;
}

bool file_name_order(const fs::directory_entry& a, const fs::directory_entry& b) {
  return a.path().filename().native() < b.path().filename().native();
}

std::vector<std::string> archive_top_names(const std::vector<fs::path>& inputs) {
  std::vector<std::string> names;
  names.reserve(inputs.size());
  for (const fs::path& input : inputs) {
    std::string name = entry_name_component(input.filename());
    if (taken(names, name)) {
      const fs::path as_path(name);
      const std::string stem = stem_of(as_path).value_or(std::string());
      const auto extension = extension_of(as_path);
      // Candidates are checked against the names given so far, not just counted: "a.txt", "a
      // (2).txt", "a.txt" gives the last one "a (3).txt".
      for (int n = 2; n <= kLastNameNumber; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + (extension ? "." + *extension : std::string());
        if (!taken(names, candidate)) {
          name = std::move(candidate);
          break;
        }
      }
    }
    // One name is pushed per input, in input order; collect_pack_entries pairs the two lists by
    // index.
    names.push_back(std::move(name));
  }
  return names;
}

void walk_pack_folder(const fs::path& folder, const std::string& prefix, std::vector<PackEntry>& entries) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::directory_entry> listed;
  // The error-code form of increment keeps a failing read from throwing; what was listed up to
  // then is still packed.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    listed.push_back(*it);
  }
  // Directory iteration has no specified order, so sorting is what makes the entry order
  // repeatable.
  std::sort(listed.begin(), listed.end(), file_name_order);
  for (const fs::directory_entry& entry : listed) {
    const std::string name = prefix + "/" + entry_name_component(entry.path().filename());
    // Looks at the link itself and not its target, so a link to a parent folder cannot make the
    // recursion endless.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) continue;
    if (fs::is_directory(status)) {
      walk_pack_folder(entry.path(), name, entries);
    } else if (fs::is_regular_file(status)) {
      entries.push_back({entry.path(), name});
    }
  }
}

std::vector<PackEntry> collect_pack_entries(const std::vector<fs::path>& inputs) {
  const std::vector<std::string> names = archive_top_names(inputs);
  std::vector<PackEntry> entries;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::error_code ec;
    // Follows links, unlike the walk below the folder: a link given as an input is packed as the
    // folder it points to. An error counts as no folder, so an unreadable path stays in the list
    // as an entry.
    if (fs::is_directory(inputs[i], ec)) {
      walk_pack_folder(inputs[i], names[i], entries);
    } else {
      entries.push_back({inputs[i], names[i]});
    }
  }
  return entries;
}

std::uint64_t total_input_size(const std::vector<fs::path>& inputs) {
  std::uint64_t total = 0;
  for (const PackEntry& entry : collect_pack_entries(inputs)) {
    std::error_code ec;
    const auto size = fs::file_size(entry.source, ec);
    if (!ec) total += size;
  }
  return total;
}

}  // namespace nuvex::video::media
