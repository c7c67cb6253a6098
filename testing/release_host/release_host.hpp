#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server/scripted_server.hpp"

namespace nuvex::testing::release_host {

// One file of a published release.
struct ReleaseFile {
  std::string name;
  std::string bytes;
};

// How the host answers a repository's latest-release page.
enum class LatestAnswer {
  absolute_redirect,    // 302 to {base}/{repo}/releases/tag/{tag}
  relative_redirect,    // 302 to /{repo}/releases/tag/{tag}
  release_list,         // 302 to {base}/{repo}/releases (a repository without releases)
  not_found,            // 404 without Location
  page_without_location,  // 200 with a page, no Location
};

// How the storage host sends one release file.
enum class FileFault {
  none,
  cut,            // closes after `bytes` body bytes
  stalled,        // sends `bytes` body bytes, then holds the connection
  chunked,        // chunked transfer coding, no length
  changed_byte,   // the byte at offset `bytes` flipped
};

// A stand-in for the release host and its download storage, both https with the shared test
// CA on 127.0.0.1 (two origins, as the real host sends files from another one):
//   {base}/{repo}/releases/latest                 302 to .../releases/tag/{tag}
//   {base}/{repo}/releases/download/{tag}/{file}  302 to {storage}/storage/{repo}/{tag}/{file}
//   {storage}/storage/{repo}/{tag}/{file}         200 with the bytes, ranges honoured
// Anything else is 404. Switches change the answers from the next request on.
class ReleaseHost {
 public:
  static std::expected<std::unique_ptr<ReleaseHost>, std::string> start();

  // "https://127.0.0.1:PORT": what the product takes as its release host.
  std::string base() const;
  // The CA file a client trusts to reach both origins.
  std::filesystem::path ca_file() const;

  // Makes `tag` the latest release of `repo` and serves its files.
  void publish(const std::string& repo, const std::string& tag, const std::vector<ReleaseFile>& files);
  void answer_latest(const std::string& repo, LatestAnswer answer);
  // Answers the latest-release page with a 302 to exactly this Location value.
  void latest_location(const std::string& repo, const std::string& location);
  // Sends one release file with a fault (see FileFault for what `bytes` means).
  void fault_file(const std::string& repo, const std::string& tag, const std::string& file, FileFault fault,
                  std::size_t bytes = 0);
  // The release file's address answers 302 to `location` instead (a loop, a plain http target).
  void redirect_file(const std::string& repo, const std::string& tag, const std::string& file,
                     const std::string& location);
  // The address of a release file at the host, and at the storage.
  std::string download_url(std::string_view repo, std::string_view tag, std::string_view file) const;
  std::string storage_url(std::string_view repo, std::string_view tag, std::string_view file) const;
  void release_stalls();

  // Every request of both origins, the host's first, each in arrival order.
  std::vector<http_server::LoggedRequest> requests() const;
  // The file names asked for at the host's download addresses, in order.
  std::vector<std::string> files_asked() const;
  http_server::ScriptedServer& host() { return *host_; }
  http_server::ScriptedServer& storage() { return *storage_; }

 private:
  ReleaseHost() = default;
  std::string storage_path(std::string_view repo, std::string_view tag, std::string_view file) const;

  std::unique_ptr<http_server::ScriptedServer> host_;
  std::unique_ptr<http_server::ScriptedServer> storage_;
  struct Published {
    std::string repo;
    std::string tag;
    std::vector<ReleaseFile> files;
  };
  std::vector<Published> published_;
};

}  // namespace nuvex::testing::release_host
