#include "nuvex-engine/zipdir/zip_entry.hpp"

#include <string_view>
#include <vector>

#include "nuvex-engine/zipdir/entry_name.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir {

namespace {

constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymlinkType = 0120000;

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool is_encrypted(const ZipEntry& entry) {
  return (entry.flags & kFlagEncrypted) != 0 || entry.method == kMethodAes;
}

std::optional<std::uint32_t> unix_mode(const ZipEntry& entry) {
  if ((entry.version_made_by >> 8) != kHostUnix) return std::nullopt;
  std::uint32_t mode = entry.external_attributes >> 16;
  if (mode == 0) return std::nullopt;
  return mode;
}

bool is_symlink(const ZipEntry& entry) {
  auto mode = unix_mode(entry);
  return mode && (*mode & kFileTypeMask) == kSymlinkType;
}

bool is_folder(const ZipEntry& entry) {
  return !entry.stored_name.empty() && is_separator(entry.stored_name.back());
}

std::optional<std::string> enclosed_name(const ZipEntry& entry) {
  return enclosed_path(decode_stored_name(entry.stored_name, entry.flags));
}

std::optional<std::string> enclosed_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  if (!name.empty() && is_separator(name.front())) return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest = name;
  bool first = true;
  while (true) {
    std::size_t cut = 0;
    while (cut < rest.size() && !is_separator(rest[cut])) ++cut;
    std::string_view part = rest.substr(0, cut);
    // A drive ("C:") or a drive-relative start ("C:x"), as Windows reads the first part.
    if (first && part.size() >= 2 && part[1] == ':' &&
        ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'))) {
      return std::nullopt;
    }
    first = false;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (cut == rest.size()) break;
    rest.remove_prefix(cut + 1);
  }
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out.push_back('/');
    out.append(part);
  }
  return out;
}

}  // namespace nuvex::engine::zipdir
