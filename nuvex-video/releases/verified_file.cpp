/*
 * Writes a download to disk while hashing the same bytes and counting them for progress reports.
 * The order is create, then write for each piece, then finish once; discard may come at any point
 * after create, even after finish. The descriptor, digest and counters live in a heap State, so a
 * move hands them over together and leaves the source without a state.
 */
#include "nuvex-video/releases/verified_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "nuvex-engine/storage/checksum.hpp"

namespace nuvex::video::releases {
namespace {

// Must run straight after the failed call, before a close or unlink can change errno.
std::error_code last_error() { return {errno, std::system_category()}; }

struct MdFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

struct VerifiedFile::State {
  std::filesystem::path path;
  int fd = -1;
  std::unique_ptr<EVP_MD_CTX, MdFree> digest;
  tools::ToolKind tool = tools::ToolKind::yt_dlp;
  std::optional<std::uint64_t> total;
  // Borrowed: the sink must outlive this object, since each report reads it through this pointer.
  const tools::ToolProgressSink* progress = nullptr;
  std::uint64_t downloaded = 0;
  // The count at the last periodic report; the first and final reports leave it alone.
  std::uint64_t reported = 0;

  void report() const {
    if (*progress) (*progress)(tools::ToolProgress{tool, downloaded, total});
  }
  void close_fd() {
    if (fd >= 0) ::close(fd);
    // With -1 stored, a second call does nothing, so discard followed by the destructor closes
    // only once.
    fd = -1;
  }
};

std::expected<VerifiedFile, std::error_code> VerifiedFile::create(const std::filesystem::path& path,
                                                                  tools::ToolKind tool,
                                                                  std::optional<std::uint64_t> total,
                                                                  const tools::ToolProgressSink& progress) {
  auto state = std::make_unique<State>();
  state->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (state->fd < 0) return std::unexpected(last_error());
  state->path = path;
  // A file that was there keeps its mode through O_TRUNC: new bytes must not inherit an old x bit.
  if (::fchmod(state->fd, 0600) != 0) {
    const std::error_code error = last_error();
    state->close_fd();
    ::unlink(path.c_str());
    return std::unexpected(error);
  }
  state->digest.reset(EVP_MD_CTX_new());
  if (!state->digest || EVP_DigestInit_ex(state->digest.get(), EVP_sha256(), nullptr) != 1) {
    state->close_fd();
    ::unlink(path.c_str());
    // OpenSSL does not report through errno, so a fixed code stands for its failures.
    return std::unexpected(std::make_error_code(std::errc::not_supported));
  }
  state->tool = tool;
  state->total = total;
  state->progress = &progress;
  state->report();
  return VerifiedFile(std::move(state));
}

VerifiedFile::VerifiedFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
VerifiedFile::VerifiedFile(VerifiedFile&&) noexcept = default;
VerifiedFile& VerifiedFile::operator=(VerifiedFile&&) noexcept = default;
VerifiedFile::~VerifiedFile() {
  // A moved-from object has no state and nothing to close.
  if (state_) state_->close_fd();
}

std::uint64_t VerifiedFile::downloaded() const { return state_->downloaded; }

std::expected<void, std::error_code> VerifiedFile::write(std::string_view piece) {
  State& s = *state_;
  // The system may accept part of a piece: if 60 of 100 bytes are taken, the loop goes on with the
  // other 40. An interrupted call is repeated with the same remainder.
  for (std::string_view rest = piece; !rest.empty();) {
    const ssize_t n = ::write(s.fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_error());
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));  // accepted nothing
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Hashed only once the whole piece is written, so a failed write adds nothing to the digest or
  // the count.
  if (EVP_DigestUpdate(s.digest.get(), piece.data(), piece.size()) != 1) {
    return std::unexpected(std::make_error_code(std::errc::not_supported));
  }
  s.downloaded += piece.size();
  // With pieces of 200,000 bytes, the first is below the step; the second brings 400,000, reports
  // and becomes the new mark, so the third (200,000 past it) is silent.
  if (s.downloaded - s.reported >= kProgressStepBytes) {
    s.reported = s.downloaded;
    s.report();
  }
  return {};
}

std::expected<std::string, std::error_code> VerifiedFile::finish() {
  State& s = *state_;
  if (::fsync(s.fd) != 0) return std::unexpected(last_error());
  const int fd = s.fd;
  // Cleared before closing, because Linux releases the descriptor even when close fails; a second
  // close could hit a descriptor opened elsewhere since.
  s.fd = -1;
  if (::close(fd) != 0) return std::unexpected(last_error());
  s.report();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(s.digest.get(), digest, &length) != 1) {
    return std::unexpected(std::make_error_code(std::errc::not_supported));
  }
  // SHA-256 fills 32 bytes of the larger buffer, and only those become the 64 digits.
  return engine::storage::hex_lower(std::as_bytes(std::span(digest, length)));
}

void VerifiedFile::discard() {
  state_->close_fd();
  ::unlink(state_->path.c_str());
}

}  // namespace nuvex::video::releases
