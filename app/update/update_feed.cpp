#include "app/update/update_feed.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/update/detail/feed_http.hpp"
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
    path.erase(path.rfind('/') + 1);
  }
  if (path.empty() || !path.ends_with('/')) path += '/';
  address.set_pathname(path);
  return RemoteFeed{std::move(address)};
}

std::expected<std::string, std::string> read_local(const LocalFeed& feed, std::string_view name,
                                                   const FeedReadOptions& options) {
  if (name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return std::unexpected(std::string(kOutsideFolderText));
  }
  const std::filesystem::path file = feed.folder / std::string(name);
  auto failed = [&file](int error) { return std::unexpected(file.string() + ": " + std::strerror(error)); };
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string bytes;
  char block[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (n == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(n) > options.limit) return std::unexpected(file.string() + ": too large");
    bytes.append(block, static_cast<std::size_t>(n));
  }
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
  if (address->scheme() != "https") return std::unexpected(std::string(kDownloadNeedsHttpsText));
  return detail::fetch_https(*address, options);
}

}  // namespace nuvex::app::update
