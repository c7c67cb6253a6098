/*
 * Puts a page's cookies into a private temporary file and makes sure it goes away again. The
 * writer builds the cookie text first, so that no folder or file is touched when there is nothing
 * to write, then creates a randomly named file and hands it over in an owner whose destruction
 * deletes it. Files whose owner never got to run are caught by a separate sweep, which knows them
 * by name and age. Both work relative to an opened folder handle rather than resolving the
 * folder's path again for each file.
 */
#include "nuvex-video/command_line/cookie_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/private_folder.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-video/command_line/netscape_cookies.hpp"
#include "nuvex-video/command_line/site_hosts.hpp"

namespace nuvex::video::command_line {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCookieLogTarget = "nuvex_video";
// The writer builds names from this prefix and suffix and the sweep recognises files by them, so a
// change here leaves files with the old names unswept.
constexpr std::string_view kPrefix = "nuvex-cookies-";
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kRandomLetters = 6;
// Fresh names tried when the random one is taken.
constexpr int kNameAttempts = 16;
// Added to `now` as the expiry time handed to the cookie text: one day.
constexpr std::chrono::seconds kLifetime{86400};
constexpr std::chrono::seconds kStaleAfter{3600};

// LinkedIn's post pages: probed and downloaded without the page's cookies.
bool is_linkedin_post(std::string_view page_address) {
  auto parsed = url::Url::parse(page_address);
  if (!parsed) return false;
  const std::string host = parsed->hostname();
  // Accepts the domain itself or a subdomain; the dot check keeps out a longer name that merely
  // ends in the same letters. The equality test comes first, so the index is only computed for a
  // longer host and cannot wrap below zero.
  const bool linkedin =
      host == kLinkedinDomain || (host.ends_with(kLinkedinDomain) && host[host.size() - kLinkedinDomain.size() - 1] == '.');
  if (!linkedin) return false;
  const std::string path = parsed->pathname();
  return path.starts_with("/posts/") || path.starts_with("/feed/update/");
}

// One write may take only part of the text, so the rest is offered again until nothing is left. A
// call interrupted by a signal is repeated.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

CookieFile& CookieFile::operator=(CookieFile&& other) noexcept {
  if (this != &other) {
    // The file owned so far is deleted before its path is overwritten, as nothing else would
    // remember it.
    remove();
    // Emptying the source matters: its destructor would otherwise delete the file just taken over.
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void CookieFile::remove() {
  // An empty path means nothing is owned, as after a move.
  if (path_.empty()) return;
  // A file that is already gone counts as deleted and is not logged.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    log::debug(kCookieLogTarget, "cannot delete the cookie file", {{"path", path_.string()}, {"error", std::strerror(errno)}});
  }
  path_.clear();
}

std::expected<std::optional<CookieFile>, errors::VideoError> write_cookie_file(const fs::path& folder,
                                                                               std::string_view page_address,
                                                                               const records::RequestContext& context,
                                                                               std::chrono::system_clock::time_point now) {
  using errors::VideoError;
  if (!context.cookies || is_linkedin_post(page_address)) return std::nullopt;
  const auto expiry = std::chrono::duration_cast<std::chrono::seconds>((now + kLifetime).time_since_epoch()).count();
  const std::optional<std::string> text = netscape_cookie_text(page_address, *context.cookies, expiry);
  if (!text) return std::nullopt;

  auto dir = platform::open_private_folder(folder, "video temporary folder");
  if (!dir) return std::unexpected(VideoError::Other{dir.error()});
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = std::string(kPrefix) + platform::random_alphanumeric(kRandomLetters) + std::string(kSuffix);
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST instead of being
    // reused. O_CLOEXEC keeps the descriptor out of programs started later.
    const platform::Fd file(::openat(dir->get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
      // Only a name clash is worth another try; after 16 clashes the loop ends and EEXIST is
      // reported.
      if (errno == EEXIST) continue;
      return std::unexpected(VideoError::io(errno));
    }
    CookieFile owned(folder / name);  // from here on, a failure leaves nothing behind
    if (!write_all(file.get(), *text)) {
      // Saved at once, because logging and the deletion by `owned` may change errno.
      const int error = errno;
      log::warn(kCookieLogTarget, "cannot write the cookie file", {{"path", owned.path().string()}, {"error", std::strerror(error)}});
      return std::unexpected(VideoError::io(error));
    }
    return std::optional<CookieFile>(std::move(owned));
  }
  return std::unexpected(VideoError::io(EEXIST));
}

void remove_stale_cookie_files(const fs::path& folder, std::chrono::system_clock::time_point now) {
  auto dir = platform::open_private_folder(folder, "video temporary folder", platform::FolderMissing::fail);
  if (!dir) return;
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
  // duplicate; the original is still needed for fstatat and unlinkat.
  const int listed = ::dup(dir->get());
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  const auto limit = now - kStaleAfter;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name.size() < kPrefix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    struct stat st {};
    // A link is examined itself and not its target, and then skipped as not being a regular file.
    if (::fstatat(dir->get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                        std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // Strictly older: a file changed exactly an hour ago stays, one changed 61 minutes ago goes.
    if (changed < limit) (void)::unlinkat(dir->get(), entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace nuvex::video::command_line
