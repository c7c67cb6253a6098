/*
 * Filters command-line arguments down to links and tells which of them name a torrent. Collecting
 * judges an argument by its text alone and swaps file addresses for paths; the torrent test then
 * looks at the disk, so it needs the collected links, not the raw arguments.
 */
#include "app/shell/launch_links.hpp"

#include <filesystem>
#include <system_error>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/file_path.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::app::shell {

namespace {

constexpr std::string_view kMagnet = "magnet:";
constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kTorrentSuffix = ".torrent";

bool ends_with_torrent(std::string_view text) {
  return text.size() >= kTorrentSuffix.size() && text::ascii_lower(text).ends_with(kTorrentSuffix);
}

}  // namespace

bool is_launch_link(std::string_view argument) {
  // The prefix itself is 7 bytes, so a bare "magnet:" already counts.
  if (argument.size() > 6 && argument.starts_with(kMagnet)) return true;
  if (argument.find("://") != std::string_view::npos) return true;
  return ends_with_torrent(argument);
}

std::optional<std::string> file_url_to_path(std::string_view argument) {
  if (argument.size() <= 6 || !argument.starts_with(kFileScheme)) return std::nullopt;
  auto parsed = url::Url::parse(argument);
  if (!parsed) return std::nullopt;
  return url::file_url_path(*parsed);
}

std::vector<std::string> collect_launch_links(std::span<const std::string> args) {
  std::vector<std::string> links;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& argument = args[i];
    if (argument.size() >= 2 && argument.starts_with("--")) continue;
    if (!is_launch_link(argument)) continue;
    if (auto path = file_url_to_path(argument)) {
      links.push_back(std::move(*path));
    } else {
      // A file address that yields no path stays in the list as written, since its "://" made it a
      // link.
      links.push_back(argument);
    }
  }
  return links;
}

bool is_torrent_launch_link(const std::string& link) {
  if (link.size() >= kTorrentSuffix.size() && ends_with_torrent(link)) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(link), ec)) return true;
  }
  return link.size() >= kMagnet.size() && link.starts_with(kMagnet);
}

}  // namespace nuvex::app::shell
