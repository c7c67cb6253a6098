#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/records/request_context.hpp"

// The page's cookies as a file for the video tool: written just before a run, deleted when the
// run is over, whichever way it ends.
namespace nuvex::video::command_line {

// Owns one cookie file and deletes it when it goes (a failed deletion is ignored).
class CookieFile {
 public:
  explicit CookieFile(std::filesystem::path path) : path_(std::move(path)) {}
  CookieFile(CookieFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  CookieFile& operator=(CookieFile&& other) noexcept;
  CookieFile(const CookieFile&) = delete;
  CookieFile& operator=(const CookieFile&) = delete;
  ~CookieFile() { remove(); }

  const std::filesystem::path& path() const { return path_; }

 private:
  void remove();
  std::filesystem::path path_;
};

// Writes the context's cookies for the page into a new file "nuvex-cookies-<6 random letters or
// digits>.txt" in `folder` (made 0700 when missing, refused when it is a link, another user's
// or open to others); the file is created new, never through a link, mode 0600. No file when the
// context has no cookies, none of them is usable, or the page is a LinkedIn post. A file that
// cannot be created or written is an I/O error (and nothing is left behind).
std::expected<std::optional<CookieFile>, errors::VideoError> write_cookie_file(
    const std::filesystem::path& folder, std::string_view page_address, const records::RequestContext& context,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Deletes the cookie files in `folder` last changed more than an hour before `now`: what a crash
// or a killed process left. Only a folder of the user's own is looked into; errors are ignored.
void remove_stale_cookie_files(const std::filesystem::path& folder,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace nuvex::video::command_line
