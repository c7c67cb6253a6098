/*
 * Chooses the staging folder, builds file names for it and manages the life of one staged file.
 * `create` opens the folder and makes the file relative to that descriptor; `append` and `read_at`
 * then use the file's own descriptor, and `remove` unlinks the name through the folder's.
 */
#include "nuvex-engine/relay/fetcher/staging_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "nuvex-base/platform/private_folder.hpp"

namespace nuvex::engine::relay::fetcher {

namespace fs = std::filesystem;

fs::path relay_staging_folder(const platform::Environment& env, const fs::path& data_folder) {
  // A relative value would depend on the working directory, so it falls through to the data
  // folder.
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute()) {
    return fs::path(*runtime) / "vandu-relay";
  }
  return data_folder / "relay-staging";
}

std::string staged_file_name(std::string_view download_id, std::uint64_t assignment_id) {
  std::string name;
  // Works byte by byte: "a/b" with assignment 7 gives "a_b_7.chunk". Different ids can map to the
  // same text, and the assignment number then tells them apart.
  for (char c : download_id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    name += plain ? c : '_';
  }
  return name + "_" + std::to_string(assignment_id) + ".chunk";
}

// Holding the folder open makes the later unlink act on the same folder even if its path changes
// meanwhile.
struct StagedFile::Handle {
  platform::Fd folder;
  platform::Fd file;
  std::string name;
  fs::path path;
  bool removed = false;
};

StagedFile::StagedFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// The moved-from object has no handle; the destructor and the assignment check for that, the other
// methods do not.
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    if (handle_) remove();
    handle_ = std::move(other.handle_);
  }
  return *this;
}
StagedFile::~StagedFile() {
  if (handle_) remove();
}

std::expected<StagedFile, std::string> StagedFile::create(const fs::path& folder, const std::string& name) {
  auto dir = platform::open_private_folder(folder, "the relay staging folder");
  if (!dir) return std::unexpected(dir.error());
  const fs::path path = folder / name;
  // O_EXCL makes a leftover file of the same name an error instead of reusing its content.
  platform::Fd file(::openat(dir->get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return std::unexpected("create " + path.string() + ": " + std::strerror(errno));
  return StagedFile(std::make_unique<Handle>(Handle{std::move(*dir), std::move(file), name, path}));
}

std::expected<void, std::string> StagedFile::append(std::string_view bytes) {
  // A write may take fewer bytes than asked: if 6 of 10 are taken, the loop goes on with the last
  // 4. A failure can leave part of the bytes in the file.
  while (!bytes.empty()) {
    const ssize_t n = ::write(handle_->file.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected("write " + handle_->path.string() + ": " + std::strerror(errno));
    if (n == 0) return std::unexpected("write " + handle_->path.string() + ": write zero");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<std::string, std::string> StagedFile::read_at(std::uint64_t offset, std::size_t room) const {
  std::string out(room, '\0');
  for (;;) {
    // `pread` leaves the file position alone, so reading does not disturb where `append` writes.
    // It may return less than `room`, so callers must advance by the size returned.
    const ssize_t n = ::pread(handle_->file.get(), out.data(), room, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected("read " + handle_->path.string() + ": " + std::strerror(errno));
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
}

void StagedFile::remove() {
  if (handle_->removed) return;
  // Set before the unlink, so a failed attempt is not repeated by the destructor.
  handle_->removed = true;
  (void)::unlinkat(handle_->folder.get(), handle_->name.c_str(), 0);
}

const fs::path& StagedFile::path() const { return handle_->path; }

}  // namespace nuvex::engine::relay::fetcher
