/*
 * Turns names and paths taken from a torrent into text that can be joined to a local folder. A
 * torrent's name is repaired to valid UTF-8, read one code point at a time and rebuilt as a single
 * folder name, which both folder functions append to the folder they are given. A relative path is
 * instead split at either slash and rebuilt part by part.
 */
#include "nuvex-torrent/metainfo/path_component.hpp"

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::torrent {
namespace {

bool reserved_character(char32_t c) {
  switch (c) {
    case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': case U'|':
      return true;
    default:
      // Tested on code points, not bytes: 0x80 to 0x9F also occur as continuation bytes inside
      // ordinary characters.
      return c < 0x20 || (c >= 0x7F && c <= 0x9F);
  }
}

// Decodes valid UTF-8 (the input has been made valid) one code point at a time.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte tells how many bytes follow. For C3 A9 one follows, and (0x03 << 6) | 0x29 gives
  // 0xE9.
  int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return c;
}

bool reserved_device(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (auto& ch : stem) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

std::string safe_torrent_folder_name(std::string_view name) {
  std::string valid = text::to_valid_utf8(name);
  std::string out;
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t start = i;
    char32_t c = next_code_point(valid, i);
    if (reserved_character(c)) {
      out += '_';
    } else {
      out.append(valid, start, i - start);
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (out.empty()) return "torrent";
  // Tested after the trim, which can uncover a device name: "con. " becomes "con", then "con_".
  if (reserved_device(out)) out += '_';
  return out;
}

std::filesystem::path push_torrent_path_component(const std::filesystem::path& folder, const TorrentInfo& info) {
  if (info.files.size() == 1) return folder / info.files.front().path;
  return folder / safe_torrent_folder_name(info.name);
}

std::filesystem::path torrent_output_folder(const std::filesystem::path& folder, const TorrentInfo& info) {
  if (info.files.size() < 2) return folder;
  return folder / safe_torrent_folder_name(info.name);
}

std::string contained_relative_path(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    // Parts are dropped, not resolved: "a/../b" gives "a/b", and a path of dots alone gives an
    // empty text.
    if (!part.empty() && part != "." && part != "..") {
      if (!out.empty()) out += '/';
      out += text::to_valid_utf8(part);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace nuvex::torrent
