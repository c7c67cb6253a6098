/*
 * Builds a ZIP archive through libzip in stages: create() proves the target writable and opens the
 * archive, add_text() and add_file() register entries, and finish() writes them out. Adding an
 * entry hands libzip a source that is read later, so the bytes kept in texts_ and the opened
 * streams have to last until finish(). archive_ doubles as the state: while it is non-null the
 * archive is unfinished, and the destructor then discards it and removes a file that create()
 * made.
 */
#include "nuvex-core/manager/core/detail/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace nuvex::core::manager::core::detail {

namespace {

// The DOS date of 1980-01-01 (day 1, month 1, year 0 counted from 1980) and the time 00:00:00.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

std::string system_text(int code) { return std::generic_category().message(code); }

std::string zip_text(zip_error_t* error) { return zip_error_strerror(error); }

}  // namespace

std::expected<ZipWriter, std::string> ZipWriter::create(const std::filesystem::path& path) {
  // The file is opened here so that a path that cannot be written fails at once with the
  // system's message; the archive itself replaces it when finished.
  bool created = false;
  // O_EXCL makes the open succeed only for a new file, which is how created_ learns whether a
  // failure may delete the path.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    created = true;
  } else if (errno == EEXIST) {
    // Without O_TRUNC the old file keeps its content until the finished archive replaces it.
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return std::unexpected(system_text(errno));
  ::close(fd);

  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_text(&error);
    zip_error_fini(&error);
    if (created) ::unlink(path.c_str());
    return std::unexpected(std::move(text));
  }
  return ZipWriter(archive, path, created);
}

// Nulling the source's archive_ keeps its destructor from discarding the archive. Moving the deque
// leaves its strings where they are, so the pointers libzip holds into them stay valid.
ZipWriter::ZipWriter(ZipWriter&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      path_(std::move(other.path_)),
      created_(other.created_),
      texts_(std::move(other.texts_)) {}

ZipWriter::~ZipWriter() { discard(); }

void ZipWriter::discard() {
  // Null after finish(), after an earlier discard or in a moved-from writer, so a repeated call
  // does nothing.
  if (!archive_) return;
  zip_discard(std::exchange(archive_, nullptr));
  if (created_) ::unlink(path_.c_str());
}

// Both add methods end here with the index libzip gave the new entry, which must not be negative.
// The fixed date keeps the time of the export out of the entries.
std::expected<void, std::string> ZipWriter::settle_entry(long long index) {
  auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 0) != 0 ||
      zip_file_set_dostime(archive_, at, kDosTime, kDosDate, 0) != 0) {
    return std::unexpected(std::string(zip_strerror(archive_)));
  }
  return {};
}

std::expected<void, std::string> ZipWriter::add_text(std::string_view name, std::string text) {
  // libzip gets a pointer to these bytes, not a copy. A deque never moves its elements on
  // emplace_back, whereas a growing vector would, and short strings hold their bytes inside the
  // object.
  const std::string& kept = texts_.emplace_back(std::move(text));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(kept.data(), kept.size(), 0, &error);
  if (!source) {
    std::string message = zip_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(message));
  }
  zip_error_fini(&error);
  zip_int64_t index = zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return std::unexpected(std::string(zip_strerror(archive_)));
  }
  return settle_entry(index);
}

std::expected<bool, std::string> ZipWriter::add_file(std::string_view name, const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail for a symbolic link, which then counts as a file without an
  // entry.
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  // Checked on the open descriptor, so the answer is about the very file that will be read, even
  // if the path is replaced meanwhile.
  if (::fstat(::fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(stream);
    return false;
  }
  // The length is fixed now: what a writer appends meanwhile is not taken.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(stream, 0, static_cast<zip_int64_t>(st.st_size), &error);
  if (!source) {
    // The source was not made, so the stream is still ours to close; once it exists, the source
    // owns the stream.
    std::fclose(stream);
    std::string message = zip_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(message));
  }
  zip_error_fini(&error);
  zip_int64_t index = zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);  // closes the stream
    return std::unexpected(std::string(zip_strerror(archive_)));
  }
  if (auto settled = settle_entry(index); !settled) return std::unexpected(settled.error());
  return true;
}

std::expected<void, std::string> ZipWriter::finish() {
  // A failed zip_close() leaves the archive open, so its message is read before discard() frees
  // it.
  if (zip_close(archive_) != 0) {
    std::string message = zip_strerror(archive_);
    discard();
    return std::unexpected(std::move(message));
  }
  // zip_close() has freed the archive. Clearing the pointer stops the destructor from freeing it
  // again and from deleting the finished file. No entry may be added after this.
  archive_ = nullptr;
  return {};
}

}  // namespace nuvex::core::manager::core::detail
