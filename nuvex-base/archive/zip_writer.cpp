/*
 * Collects entries in a libzip archive and writes them all at the end. Adding an entry only
 * registers a source: a text is kept in memory, a file is remembered by path and size. zip_close()
 * in finish() then pulls the data through file_source(), which opens, reads and closes each file
 * in turn. The sources share one buffer, the options and a slot for the first failure, through
 * which finish() learns the real cause behind libzip's error. An archive that is not finished is
 * discarded, and its target is unlinked only if create() made it.
 */
#include "nuvex-base/archive/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace nuvex::archive {

namespace fs = std::filesystem;

// Lives on the heap so that its address stays the same when the ZipWriter is moved: each
// FileSource holds a plain pointer to it. It must outlive the archive, whose sources use it.
struct ZipWriter::Shared {
  ZipWriterOptions options;
  fs::path path;
  bool created = false;  // the file was made by create() and goes again on failure
  // The first failure a source met; it is what finish() reports, not libzip's own text for it.
  std::optional<ZipWriteError> failure;
  // One buffer for the whole archive: libzip reads its sources one after the other.
  std::vector<char> buffer = std::vector<char>(kZipReadChunk);
};

namespace {

ZipWriteError io_error(int code) { return ZipWriteError{ZipWriteError::Kind::io, std::error_code(code, std::system_category()), {}}; }

ZipWriteError archive_error(std::string text) { return ZipWriteError{ZipWriteError::Kind::archive, {}, std::move(text)}; }

std::string zip_text(zip_error_t* error) { return zip_error_strerror(error); }

// One file read while the archive is written.
struct FileSource {
  ZipWriter::Shared* shared;
  fs::path path;
  std::uint64_t size;
  int fd = -1;
  std::uint64_t left = 0;   // of `size`, not yet read from the file
  std::size_t filled = 0;   // bytes of the shared buffer that belong to this source
  std::size_t served = 0;   // of those, handed to libzip
  zip_error_t error{};

  // Records the failure twice: in full for finish(), where the first one wins, and as a libzip
  // code for ZIP_SOURCE_ERROR. The -1 tells libzip that the command failed.
  zip_int64_t fail(ZipWriteError why, int zip_code, int system_code) {
    if (!shared->failure) shared->failure = std::move(why);
    zip_error_set(&error, zip_code, system_code);
    return -1;
  }
  // Leaves fd at -1, so that the free command can follow a close without closing a descriptor
  // number that may by then belong to something else.
  void close_file() {
    if (fd >= 0) ::close(std::exchange(fd, -1));
  }
  // Refills the buffer only when all of it was served, so libzip's smaller requests cost no system
  // call each. A file of 300000 bytes takes two chunks, 262144 and then 37856; with a `len` of
  // 8192 the first chunk answers 32 calls. Returns 0 at the end of the entry.
  zip_int64_t read(void* data, zip_uint64_t len) {
    if (served == filled) {
      if (left == 0) return 0;
      if (shared->options.stop.stop_requested()) {
        return fail(ZipWriteError{ZipWriteError::Kind::cancelled, {}, {}}, ZIP_ER_CANCELLED, 0);
      }
      // Never asks for more than the announced size has left, so a file that grew meanwhile adds
      // nothing to its entry.
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, shared->buffer.size()));
      ssize_t got;
      do {
        got = ::read(fd, shared->buffer.data(), want);
      } while (got < 0 && errno == EINTR);
      if (got < 0) return fail(io_error(errno), ZIP_ER_READ, errno);
      if (got == 0) {
        left = 0;  // the file shrank: the entry ends here
        return 0;
      }
      filled = static_cast<std::size_t>(got);
      served = 0;
      left -= filled;
      if (shared->options.on_bytes) shared->options.on_bytes(filled);
    }
    const auto n = static_cast<std::size_t>(std::min<zip_uint64_t>(len, filled - served));
    std::memcpy(data, shared->buffer.data() + served, n);
    served += n;
    return static_cast<zip_int64_t>(n);
  }
};

// The callback through which libzip drives one FileSource; `state` is the pointer given to
// zip_source_function_create().
zip_int64_t file_source(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<FileSource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->fd = ::open(s->path.c_str(), O_RDONLY | O_CLOEXEC);
      if (s->fd < 0) return s->fail(io_error(errno), ZIP_ER_OPEN, errno);
      // Every open starts again at the first byte. Stale counts would serve bytes from the shared
      // buffer that another source may have overwritten.
      s->left = s->size;
      s->filled = s->served = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return s->read(data, len);
    case ZIP_SOURCE_CLOSE:
      s->close_file();
      return 0;
    case ZIP_SOURCE_STAT: {
      // Answered from the stored size without touching the file, so it also works before the
      // source is opened.
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      // Once libzip has the source, this is the only place that deletes the state.
      s->close_file();
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Without a seek command in the list, libzip treats the source as one to be read from start
      // to end. The -1 ends the argument list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

std::string ZipWriteError::message() const {
  switch (kind) {
    case Kind::io:
      return io.message();
    case Kind::archive:
      return text;
    case Kind::cancelled:
      break;
  }
  return "cancelled";
}

std::expected<std::uint64_t, std::error_code> readable_file_size(const fs::path& file, bool no_follow) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0));
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  // The check is made on the open descriptor, so it describes the very file that was opened. A
  // folder opens for reading without an error and has to be refused by its type.
  struct stat st {};
  const int stated = ::fstat(fd, &st);
  // Saved before close(), which may change errno.
  const int code = errno;
  ::close(fd);
  if (stated != 0) return std::unexpected(std::error_code(code, std::system_category()));
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(std::error_code(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::system_category()));
  }
  return static_cast<std::uint64_t>(st.st_size);
}

std::expected<ZipWriter, ZipWriteError> ZipWriter::create(const fs::path& path, ZipWriterOptions options) {
  // The file is opened here so that a path that cannot be written fails at once with the
  // system's message; the archive replaces it when finished and keeps its permissions.
  auto shared = std::make_unique<Shared>();
  // O_EXCL tells a new file from an existing one, and only a new one may be unlinked on failure.
  // The existing one is opened without O_TRUNC, so its content survives until the archive replaces
  // it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(options.mode));
  if (fd >= 0) {
    shared->created = true;
  } else if (errno == EEXIST) {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return std::unexpected(io_error(errno));
  ::close(fd);
  shared->options = std::move(options);
  shared->path = path;

  int code = 0;
  ::zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    // zip_open() has no archive to ask for a text when it fails, only a code, so an error object
    // is built from the code.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_text(&error);
    zip_error_fini(&error);
    if (shared->created) ::unlink(path.c_str());
    return std::unexpected(archive_error(std::move(text)));
  }
  return ZipWriter(archive, std::move(shared));
}

ZipWriter::ZipWriter(::zip* archive, std::unique_ptr<Shared> shared) : archive_(archive), shared_(std::move(shared)) {}

// The emptied `other` has a null archive, so its destructor does nothing. Moving the deque leaves
// its strings where they are, which the text sources rely on.
ZipWriter::ZipWriter(ZipWriter&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)), shared_(std::move(other.shared_)), texts_(std::move(other.texts_)) {}

ZipWriter::~ZipWriter() { discard(); }

void ZipWriter::discard() {
  if (!archive_) return;
  // Frees the sources as well, so it has to run while shared_ and texts_ still exist; the
  // destructor calls it before the members go.
  zip_discard(std::exchange(archive_, nullptr));
  if (shared_->created) ::unlink(shared_->path.c_str());
}

namespace {

// A source that could not be made: libzip's text.
std::unexpected<ZipWriteError> no_source(zip_error_t& error) {
  // Copied first, since the text may belong to the error object that is released next.
  std::string message = zip_text(&error);
  zip_error_fini(&error);
  return std::unexpected(archive_error(std::move(message)));
}

// Adds the entry with its source (which the archive then owns, or which goes on failure), its
// method and its time.
std::expected<void, ZipWriteError> add_entry(::zip* archive, std::string_view name, zip_source_t* source,
                                             const ZipEntryOptions& options) {
  // The copy adds the terminating null that a string_view need not have. A name already in the
  // archive is refused, as ZIP_FL_OVERWRITE is not given.
  const zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return std::unexpected(archive_error(zip_strerror(archive)));
  }
  const auto at = static_cast<zip_uint64_t>(index);
  const zip_int32_t method = options.method == ZipMethod::stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  // From here the archive owns the source, so a failure must not free it again.
  if (zip_set_file_compression(archive, at, method, 0) != 0 ||
      zip_file_set_dostime(archive, at, options.time.time, options.time.date, 0) != 0) {
    return std::unexpected(archive_error(zip_strerror(archive)));
  }
  return {};
}

}  // namespace

std::expected<void, ZipWriteError> ZipWriter::add_text(std::string_view name, std::string text, ZipEntryOptions options) {
  // libzip keeps a pointer to these bytes and neither copies nor frees them (the 0 below). A deque
  // does not move its elements when it grows at the end; a vector would, and short strings hold
  // their bytes inside themselves.
  const std::string& kept = texts_.emplace_back(std::move(text));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(kept.data(), kept.size(), 0, &error);
  if (!source) return no_source(error);
  zip_error_fini(&error);
  return add_entry(archive_, name, source, options);
}

std::expected<void, ZipWriteError> ZipWriter::add_file(std::string_view name, const fs::path& file, std::uint64_t size,
                                                       ZipEntryOptions options) {
  // Nothing is opened yet: a missing file shows only in finish().
  auto* state = new FileSource{shared_.get(), file, size};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&file_source, state, &error);
  if (!source) {
    // No source was made, so no free command will come and the state is deleted by hand.
    zip_error_fini(&state->error);
    delete state;
    return no_source(error);
  }
  zip_error_fini(&error);
  return add_entry(archive_, name, source, options);  // a source freed on failure frees its state
}

// Ends the writer: archive_ is null afterwards, whether it succeeded or not, so nothing may be
// added and finish() may not be called again.
std::expected<void, ZipWriteError> ZipWriter::finish() {
  if (zip_get_num_entries(archive_, 0) == 0) {
    // libzip removes an archive without entries; an empty archive is its end record alone.
    static constexpr char kEmptyArchive[22] = {'P', 'K', 5, 6};
    // Drops the archive without writing; the 22 bytes, zero after the first four, then go straight
    // into the file that create() opened or made.
    zip_discard(std::exchange(archive_, nullptr));
    const int fd = ::open(shared_->path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, kEmptyArchive, sizeof kEmptyArchive) == sizeof kEmptyArchive;
    const int code = errno;
    if (fd >= 0) ::close(fd);
    if (written) return {};
    if (shared_->created) ::unlink(shared_->path.c_str());
    return std::unexpected(io_error(code));
  }
  if (zip_close(archive_) != 0) {
    // Taken before discard(), which frees the archive that holds libzip's text. A failed
    // zip_close() leaves the archive open, so it still has to be discarded.
    ZipWriteError error = shared_->failure ? *shared_->failure : archive_error(zip_strerror(archive_));
    discard();
    return std::unexpected(std::move(error));
  }
  // zip_close() has freed the archive. Null also keeps the destructor from unlinking the finished
  // file.
  archive_ = nullptr;
  return {};
}

}  // namespace nuvex::archive
