/*
 * Chooses the native host program to register and, under an AppImage, keeps a copy of it at a path
 * that stays the same between runs. install_native_host finds the bundled host first, then lets
 * install_stable_copy compare, copy and record the AppImage's path. Errors travel up as text and
 * end there in a log line and the bundled path, so callers get a path in every case and must test
 * for themselves whether the file exists.
 */
#include "app/integration/host_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <expected>
#include <system_error>
#include <string>

#include <fmt/format.h>

#include "app/integration/log_target.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-native-host/paths/app_path.hpp"
#include "nuvex-native-host/registration/registration_error.hpp"

namespace nuvex::app::integration {
namespace {

constexpr mode_t kHostMode = 0755;

std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  return fmt::format("{} {}: {}", what, text::to_valid_utf8(path.native()),
                     native_host::registration::os_error_text({error, std::system_category()}));
}

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A read interrupted by a signal is repeated; 0 means the end of the file. The error is returned
// by value, so later calls cannot overwrite it.
std::expected<std::size_t, int> read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    auto n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

// Whether two files of the same size hold the same bytes; false when either cannot be read.
bool same_content(const std::filesystem::path& a, const std::filesystem::path& b) {
  Fd fa{::open(a.c_str(), O_RDONLY | O_CLOEXEC)};
  Fd fb{::open(b.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fa.fd < 0 || fb.fd < 0) return false;
  std::array<char, 65536> ba{}, bb{};
  for (;;) {
    auto na = read_some(fa.fd, ba.data(), ba.size());
    if (!na) return false;
    std::size_t got = 0;
    // A read may return less than asked, so the second file is read until it matches the first
    // one's count: after 65536 bytes from `a`, `b` may give 40000 and then 25536. If `b` ends
    // early, the files differ.
    while (got < *na) {
      auto nb = read_some(fb.fd, bb.data() + got, *na - got);
      if (!nb || *nb == 0) return false;
      got += *nb;
    }
    // At the end of `a`, one more byte is asked of `b`; equal content requires that it has ended
    // as well. This holds even if a size changed after the caller compared them.
    if (*na == 0) {
      auto rest = read_some(fb.fd, bb.data(), 1);
      return rest && *rest == 0;
    }
    if (std::memcmp(ba.data(), bb.data(), *na) != 0) return false;
  }
}

// Copies `from` to `temp` (mode 0755, flushed) and renames it onto `to`.
std::expected<void, std::string> copy_into_place(const std::filesystem::path& from, const std::filesystem::path& temp,
                                                 const std::filesystem::path& to) {
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return std::unexpected(failure("cannot read", from, errno));
  ::unlink(temp.c_str());
  // A leftover of an interrupted copy was removed just above, so O_EXCL makes sure that the file
  // written is a new one and not something that appeared under the name meanwhile.
  Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kHostMode)};
  if (out.fd < 0) return std::unexpected(failure("cannot create", temp, errno));
  auto fail = [&](std::string_view what, const std::filesystem::path& path) {
    // The text is built before the unlink, which may change errno.
    auto error = failure(what, path, errno);
    ::unlink(temp.c_str());
    return std::unexpected(error);
  };
  std::array<char, 65536> buffer{};
  for (;;) {
    auto n = read_some(in.fd, buffer.data(), buffer.size());
    if (!n) {
      // `fail` takes its reason from errno, while read_some hands the error back as a value.
      errno = n.error();
      return fail("cannot read", from);
    }
    if (*n == 0) break;
    for (std::size_t done = 0; done < *n;) {
      auto w = ::write(out.fd, buffer.data() + done, *n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return fail("cannot write", temp);
      // A write may take only part of the data; the loop goes on from the first byte not yet
      // written.
      done += static_cast<std::size_t>(w);
    }
  }
  if (::fchmod(out.fd, kHostMode) != 0) return fail("cannot set the mode of", temp);  // the umask applied
  // Flushed before the rename, so that after a crash the final name does not lead to a file whose
  // data never reached the disk.
  if (::fsync(out.fd) != 0) return fail("cannot flush", temp);
  // The temporary file lies in the same folder, so the rename replaces the target in one step: a
  // browser starting the host meets the old file or the new one, and a host already running keeps
  // the old one.
  if (::rename(temp.c_str(), to.c_str()) != 0) return fail("cannot rename", temp);
  return {};
}

std::expected<std::filesystem::path, std::string> install_stable_copy(const IntegrationSite& site,
                                                                      const std::filesystem::path& bundled,
                                                                      const std::string& app_image) {
  auto bin = site.data_dir / "bin";
  std::error_code ec;
  std::filesystem::create_directories(bin, ec);
  if (ec) return std::unexpected(failure("cannot create", bin, ec.value()));

  auto stable = bin / kHostProgramName;
  struct stat stable_st {}, bundled_st {};
  bool stable_exists = ::stat(stable.c_str(), &stable_st) == 0;
  bool bundled_exists = ::stat(bundled.c_str(), &bundled_st) == 0;
  // The cheap size test comes first and spares reading both files when they must differ. When both
  // are missing the stable path is still returned, and ensure_integration then reports it as not
  // found.
  bool skip = (!stable_exists && !bundled_exists) ||
              (stable_exists && bundled_exists && stable_st.st_size == bundled_st.st_size &&
               same_content(stable, bundled));
  if (!skip) {
    auto temp = stable;
    temp += ".tmp";
    if (auto copied = copy_into_place(bundled, temp, stable); !copied) return std::unexpected(copied.error());
  }

  // Rewritten even when the copy was skipped, since the AppImage may have been moved while the
  // host stayed the same.
  if (auto written = write_app_path(site, app_image); !written) return std::unexpected(written.error());
  return stable;
}

}  // namespace

std::expected<void, std::string> write_app_path(const IntegrationSite& site, const std::string& program) {
  auto app_path = site.data_dir / native_host::paths::kAppPathFile;
  auto written = platform::write_file_atomic(app_path, text::to_valid_utf8(program), 0644);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

bool runs_from_build_folder(const std::optional<std::filesystem::path>& program) {
  if (!program || !program->has_parent_path()) return false;
  std::error_code ec;
  // Compares the folders themselves and not their spelling, so a path through a link matches too.
  // An error, such as a build folder that does not exist, gives false.
  return std::filesystem::equivalent(program->parent_path(), std::filesystem::path(VANDU_BUILT_PROGRAM_DIR), ec);
}

std::filesystem::path bundled_host(const std::optional<std::filesystem::path>& program) {
  if (!program || !program->has_parent_path()) return std::filesystem::path(kHostProgramName);
  auto beside = program->parent_path() / kHostProgramName;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  auto built = std::filesystem::path(VANDU_BUILT_HOST);
  if (runs_from_build_folder(program) && std::filesystem::exists(built, ec)) {
    return built;
  }
  // Returned although nothing is there, so that an error message can name the place where the host
  // was expected.
  return beside;
}

std::filesystem::path install_native_host(const IntegrationSite& site) {
  auto bundled = bundled_host(site.program);
  auto app_image = site.env.get(kAppImageVariable);
  // An empty variable counts as unset.
  if (!app_image || app_image->empty()) return bundled;
  auto stable = install_stable_copy(site, bundled, *app_image);
  if (!stable) {
    log::warn(kIntegrationTarget, "could not install stable native host copy: " + stable.error());
    return bundled;
  }
  return *stable;
}

}  // namespace nuvex::app::integration
