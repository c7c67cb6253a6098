/*
 * Downloads one release file and lets it become executable only after its digest matches. The
 * response head is judged first, then VerifiedFile receives the body piece by piece, and the
 * finished digest is compared with the expected one. Failures after the file is created remove it,
 * except for a stop.
 */
#include "nuvex-video/releases/verified_download.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/verified_file.hpp"

namespace nuvex::video::releases {
namespace {

// libcurl keeps reading while a piece is handed on; this bounds what one read hands over.
constexpr std::size_t kReadRoom = 256 * 1024;

// "a/b/deno.zip" gives "deno.zip"; text without a slash is returned whole.
std::string last_part(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace

std::expected<void, VideoError> download_verified(const engine::http::HttpClient& client, std::string_view url,
                                                  const std::filesystem::path& dest, std::string_view expected,
                                                  tools::ToolKind tool, const tools::ToolProgressSink& progress,
                                                  std::stop_token stop) {
  engine::http::HttpRequest request;
  request.url = std::string(url);
  auto response = client.send(std::move(request), stop);
  if (!response) return std::unexpected(http_error(response.error(), url));
  const std::uint16_t status = response->status();
  // Checked before the file is created, because creating it truncates whatever is at dest.
  if (status < 200 || status > 299) return std::unexpected(VideoError(VideoError::HttpStatus{status, std::string(url)}));

  auto file = VerifiedFile::create(dest, tool, response->content_length(), progress);
  if (!file) return std::unexpected(VideoError(VideoError::Io{file.error()}));

  std::error_code write_error;
  // The sink returns nothing, so a write failure is kept in write_error and later pieces are
  // dropped until the loop sees it.
  const auto sink = [&](std::string_view piece) {
    if (write_error) return;
    if (auto written = file->write(piece); !written) write_error = written.error();
  };
  while (true) {
    auto more = response->next_chunk_into(sink, stop, kReadRoom);
    // Tested before the transfer's own result, so a disk failure is reported as Io even when the
    // same read also failed.
    if (write_error) {
      file->discard();
      return std::unexpected(VideoError(VideoError::Io{write_error}));
    }
    if (!more) {
      const VideoError error = http_error(more.error(), url);
      // A stopped download is left for the start-up clean-up, like an abandoned one.
      if (!error.is<VideoError::Cancelled>()) file->discard();
      return std::unexpected(error);
    }
    // A false value without an error marks the end of the body.
    if (!*more) break;
  }
  auto actual = file->finish();
  if (!actual) {
    file->discard();
    return std::unexpected(VideoError(VideoError::Io{actual.error()}));
  }
  // The digest has 64 characters, so an expected value of 65, such as one with a trailing newline,
  // is a mismatch.
  if (actual->size() != expected.size() || !text::ascii_iequal(*actual, expected)) {
    file->discard();
    return std::unexpected(VideoError(VideoError::ChecksumMismatch{last_part(url), std::string(expected), *actual}));
  }
  // Verified: only now may it run.
  if (::chmod(dest.c_str(), 0755) != 0) {
    // Saved before discard, whose system calls may overwrite errno.
    const std::error_code error(errno, std::system_category());
    file->discard();
    return std::unexpected(VideoError(VideoError::Io{error}));
  }
  return {};
}

std::expected<std::string, std::error_code> file_sha256(const std::filesystem::path& path) {
  return engine::storage::file_digest(path, engine::records::ChecksumAlgo::Sha256);
}

}  // namespace nuvex::video::releases
