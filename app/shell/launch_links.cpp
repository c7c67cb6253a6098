#include "app/shell/launch_links.hpp"

#include <filesystem>
#include <system_error>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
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
  if (argument.size() > 6 && argument.starts_with(kMagnet)) return true;
  if (argument.find("://") != std::string_view::npos) return true;
  return ends_with_torrent(argument);
}

std::optional<std::string> file_url_to_path(std::string_view argument) {
  if (argument.size() <= 6 || !argument.starts_with(kFileScheme)) return std::nullopt;
  auto parsed = url::Url::parse(argument);
  if (!parsed || parsed->scheme() != "file" || parsed->has_opaque_path()) return std::nullopt;
  // The parser already turns "localhost" into the empty host; any other host is another machine.
  const std::string host = parsed->hostname();
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (const std::string& segment : parsed->path_segments()) {
    std::string decoded = url::percent_decode(segment);
    // A decoded "/" would add a folder the address did not have; a NUL would cut the path short.
    if (decoded.find('/') != std::string::npos || decoded.find('\0') != std::string::npos) return std::nullopt;
    path += '/';
    path += decoded;
  }
  if (path.empty()) return std::nullopt;
  return path;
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
