#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which command-line arguments are links the program was started with: web and FTP addresses,
// magnet links, paths of .torrent files and file:// addresses of them.
namespace nuvex::app::shell {

// True when the argument is longer than 6 bytes and begins with "magnet:" (case-sensitive),
// contains "://", or is at least 8 bytes and ends with ".torrent" in any ASCII case.
bool is_launch_link(std::string_view argument);

// The local path of a "file://" argument (case-sensitive prefix): parsed as a URL, its host empty
// or "localhost", its path percent-decoded to bytes ("file:///home/u/a%20b.torrent" gives
// "/home/u/a b.torrent"). None for anything else, and for a path whose decoding would hide a
// "/" or a NUL byte inside a segment.
std::optional<std::string> file_url_to_path(std::string_view argument);

// The links among the arguments after the first (the program path), in order: an argument of
// 2 or more bytes beginning with "--" is dropped, one that is no link is dropped, a file:// one
// becomes its path, the others stay as they are.
std::vector<std::string> collect_launch_links(std::span<const std::string> args);

// Whether the link names a torrent: an existing path (file or folder) ending in ".torrent" in any
// ASCII case, or a link beginning with "magnet:" (case-sensitive).
bool is_torrent_launch_link(const std::string& link);

}  // namespace nuvex::app::shell
