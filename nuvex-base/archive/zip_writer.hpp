#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-base/archive/dos_time.hpp"

struct zip;

// The program's one ZIP writer (libzip): the diagnostics archive and the ZIP packing of the tools
// window. libzip assembles the archive in a temporary file of its own beside the target and
// renames it onto the target when finished; that temporary is removed on every failure.
namespace nuvex::archive {

// Why writing failed: a system error (opening or reading a source included), libzip's own
// refusal, or the stop token.
struct ZipWriteError {
  enum class Kind : std::uint8_t { io, archive, cancelled };
  Kind kind = Kind::archive;
  std::error_code io{};
  std::string text{};  // libzip's text (archive)
  // The system's text, libzip's text, or "cancelled".
  std::string message() const;
};

enum class ZipMethod : std::uint8_t { stored, deflated };

struct ZipEntryOptions {
  ZipMethod method = ZipMethod::deflated;  // deflated at libzip's default level
  DosTime time = kDosEpoch;
};

// The bytes of files are read in chunks of this size while the archive is written.
inline constexpr std::size_t kZipReadChunk = 262144;

struct ZipWriterOptions {
  // Checked before every chunk of a file: once raised, writing ends with `cancelled`.
  std::stop_token stop{};
  // Told the length of every chunk of file data read, on the writing thread.
  std::function<void(std::uint64_t)> on_bytes{};
  // The permissions a file that did not exist is made with (the process's umask applies); the
  // finished archive keeps them.
  unsigned mode = 0600;
};

class ZipWriter {
 public:
  // An archive to be written at `path`, replacing what is there when it is finished.
  static std::expected<ZipWriter, ZipWriteError> create(const std::filesystem::path& path, ZipWriterOptions options = {});

  ZipWriter(ZipWriter&& other) noexcept;
  ZipWriter& operator=(ZipWriter&&) = delete;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  // Without finish(): nothing is written, and no temporary stays.
  ~ZipWriter();

  // An entry holding `text`. Names are UTF-8.
  std::expected<void, ZipWriteError> add_text(std::string_view name, std::string text, ZipEntryOptions options = {});
  // An entry holding the first `size` bytes of `file` (what it holds beyond is not taken), opened
  // and read in chunks of kZipReadChunk while the archive is written (links followed). libzip
  // writes a large (ZIP64) entry from the announced size: from 4294967295 bytes stored, and a
  // little earlier for deflated data, whose compressed form may grow.
  std::expected<void, ZipWriteError> add_file(std::string_view name, const std::filesystem::path& file,
                                              std::uint64_t size, ZipEntryOptions options = {});
  // Writes the archive, reading every file now, and renames it into place. A source that cannot
  // be opened or read is `io`, the stop `cancelled`, libzip's own failures `archive`.
  std::expected<void, ZipWriteError> finish();

  struct Shared;  // what the file sources report back

 private:
  ZipWriter(::zip* archive, std::unique_ptr<Shared> shared);
  void discard();

  ::zip* archive_ = nullptr;
  std::unique_ptr<Shared> shared_;
  std::deque<std::string> texts_;  // the text entries' bytes, read when the archive is written
};

// The size of a plain file that can be opened for reading now (links followed unless
// `no_follow`); a folder or any other kind is EISDIR or EINVAL.
std::expected<std::uint64_t, std::error_code> readable_file_size(const std::filesystem::path& file, bool no_follow = false);

}  // namespace nuvex::archive
