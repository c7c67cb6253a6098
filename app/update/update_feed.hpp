#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/url/url.hpp"

// Where a channel's releases are: an HTTPS folder or a local one, and reading one file of it.
namespace nuvex::app::update {

inline constexpr std::string_view kNoFeedText = "No update feed is configured for this channel (Settings \u203a Updates).";
inline constexpr std::string_view kFeedNeedsHttpsText = "Update feeds must use HTTPS (or a local folder).";
inline constexpr std::string_view kDownloadNeedsHttpsText = "Update downloads must use HTTPS.";
inline constexpr std::string_view kOutsideFolderText = "The update manifest names a file outside its folder.";

// An HTTPS address whose path ends in "/": the base that file names resolve against.
struct RemoteFeed {
  url::Url base;
};
// A folder on a local drive or a network share.
struct LocalFeed {
  std::filesystem::path folder;
};
struct UpdateFeed : std::variant<RemoteFeed, LocalFeed> {
  using variant::variant;
};

// The feed a channel's text names. Spaces around it go; empty gives kNoFeedText; "http:" gives
// kFeedNeedsHttpsText; a "file:" address becomes its path unchanged ("bad file: feed" when it has
// none); an "https:" address loses a last segment ending in ".json" and gains a closing "/"; any
// other text is a path, and a path to a ".json" file gives its folder.
std::expected<UpdateFeed, std::string> resolve_update_feed(std::string_view text);

// How much one read may bring.
inline constexpr std::size_t kManifestLimit = std::size_t{1} << 20;  // latest.json, releases.json
inline constexpr std::size_t kPackageLimit = std::size_t{1} << 30;   // an installer package

struct FeedReadOptions {
  // Bytes beyond this fail the read with "<address>: too large".
  std::size_t limit = kManifestLimit;
  // Tests: the CA file that HTTPS servers are checked against instead of the system's store.
  std::filesystem::path ca_file;
  // Told the bytes received so far and the length the server announced (none when it announced
  // none) as a remote body comes (once a `buffer_size` worth came since the last report, at the
  // announced end and at the end), once with the file's size for a local file. None: nothing is
  // told.
  std::function<void(std::uint64_t done, std::optional<std::uint64_t> total)> progress;
  // The transfer's receive buffer in bytes (libcurl's CURLOPT_BUFFERSIZE); 0: libcurl's default.
  long buffer_size = 0;
};
// The package's receive buffer: a 200 MiB package makes about 800 progress events, not 12,800.
inline constexpr long kPackageBufferSize = 256 * 1024;

// The bytes of one file of the feed. A local name holding "/", "\" or ".." gives
// kOutsideFolderText, an unreadable file "<path>: <system text>". A remote name is resolved
// against the base and fetched over HTTPS only, redirects too (kDownloadNeedsHttpsText), by a
// client of its own: "<address>: <client text>" for a transport failure, "<address>: HTTP 404"
// for a status outside 2xx.
std::expected<std::string, std::string> read_feed_file(const UpdateFeed& feed, std::string_view name,
                                                       const FeedReadOptions& options = {});

}  // namespace nuvex::app::update
