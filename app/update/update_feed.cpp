/*
 * Turns a channel's text into a local folder or an HTTPS base, then reads named files from it. The
 * text is tried as a URL first, and its scheme picks the kind of feed; what does not parse is
 * taken for a path. Reading branches on that kind: local files come in blocks under a size limit,
 * remote names are resolved against the base and handed to the HTTPS client.
 */
#include "app/update/update_feed.hpp"


#include "app/update/detail/feed_http.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/file_path.hpp"

namespace nuvex::app::update {

namespace {

UpdateFeed local_feed(std::string_view text) {
  std::filesystem::path path{std::string(text)};
  // "latest.json" names the file in its folder; ".json" and ".." have no extension.
  if (path.has_filename() && path.extension() == ".json") path = path.parent_path();
  return LocalFeed{std::move(path)};
}

std::expected<UpdateFeed, std::string> remote_feed(url::Url address) {
  std::string path = address.pathname();
  if (path.ends_with(".json")) {
    if (address.has_opaque_path()) return std::unexpected(std::string("bad feed URL"));
    // Keeps everything up to the last slash: "/rel/latest.json" becomes "/rel/".
    path.erase(path.rfind('/') + 1);
  }
  // Without the closing slash, resolving "a.zip" against "/rel" would replace "rel"; against
  // "/rel/" it gives "/rel/a.zip".
  if (path.empty() || !path.ends_with('/')) path += '/';
  address.set_pathname(path);
  return RemoteFeed{std::move(address)};
}

std::expected<std::string, std::string> read_local(const LocalFeed& feed, std::string_view name,
                                                   const FeedReadOptions& options) {
  // Any ".." is refused, even inside a name such as "a..b".
  if (name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return std::unexpected(std::string(kOutsideFolderText));
  }
  const std::filesystem::path file = feed.folder / std::string(name);
  std::string bytes;
  bool too_large = false;
  auto read = platform::read_file_blocks(file, 64 * 1024, [&](std::string_view block) {
    // Tested before appending, so `bytes` never outgrows the limit; a file of exactly the limit
    // passes. Returning false ends the reading early.
    too_large = bytes.size() + block.size() > options.limit;
    if (!too_large) bytes.append(block);
    return !too_large;
  });
  if (!read) return std::unexpected(file.string() + ": " + read.error().message());
  if (too_large) return std::unexpected(file.string() + ": too large");
  if (options.progress) options.progress(bytes.size(), bytes.size());
  return bytes;
}

}  // namespace

std::expected<UpdateFeed, std::string> resolve_update_feed(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return std::unexpected(std::string(kNoFeedText));
  auto parsed = url::Url::parse(trimmed);
  if (!parsed) return local_feed(trimmed);
  if (parsed->scheme() == "http") return std::unexpected(std::string(kFeedNeedsHttpsText));
  if (parsed->scheme() == "file") {
    auto path = url::file_url_path(*parsed);
    if (!path) return std::unexpected(std::string("bad file: feed"));
    return LocalFeed{std::filesystem::path(*path)};
  }
  if (parsed->scheme() == "https") return remote_feed(std::move(*parsed));
  // Another scheme, as "c:" of a drive path would be: the text is a path.
  return local_feed(trimmed);
}

std::expected<std::string, std::string> read_feed_file(const UpdateFeed& feed, std::string_view name,
                                                       const FeedReadOptions& options) {
  if (const auto* local = std::get_if<LocalFeed>(&feed)) return read_local(*local, name, options);
  const auto& remote = std::get<RemoteFeed>(feed);
  auto address = url::Url::parse(name, remote.base);
  if (!address) return std::unexpected(std::string(url::reason(address.error())));
  // Checked on the resolved address, not the base, because a name that is itself an absolute
  // address replaces the base along with its scheme.
  if (address->scheme() != "https") return std::unexpected(std::string(kDownloadNeedsHttpsText));
  return detail::fetch_https(*address, options);
}

}  // namespace nuvex::app::update
