#include "nuvex-video/media/zip_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <variant>

#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"

namespace nuvex::video::media {
namespace {

namespace ez = engine::zipdir;

template <typename Error>
VideoError archive_error(Error error) {
  return VideoError::Archive{std::string(ez::error_text(error))};
}

}  // namespace

VideoError ZipFile::source_error() const {
  const std::error_code error = source_->error();
  return error ? VideoError(VideoError::Io{error}) : VideoError::io(EIO);
}

std::expected<ZipFile, VideoError> ZipFile::open(const std::filesystem::path& archive) {
  ZipFile zip;
  zip.fd_ = platform::Fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (!zip.fd_) return std::unexpected(VideoError::io(errno));
  struct stat st {};
  if (::fstat(zip.fd_.get(), &st) != 0) return std::unexpected(VideoError::io(errno));
  zip.source_ = std::make_unique<ez::FileSource>(zip.fd_.get());
  auto entries = ez::list_zip(*zip.source_, static_cast<std::uint64_t>(st.st_size));
  if (!entries) {
    if (const auto* bad = std::get_if<ez::ZipDirError>(&entries.error())) return std::unexpected(archive_error(*bad));
    return std::unexpected(zip.source_error());
  }
  zip.entries_ = std::move(*entries);
  return zip;
}

std::expected<void, VideoError> ZipFile::check_entry(const ez::ZipEntry& entry) {
  if (auto refused = ez::entry_refusal(entry)) return std::unexpected(archive_error(*refused));
  if (auto header = ez::entry_data_offset(*source_, entry); !header) {
    if (const auto* bad = std::get_if<ez::EntryError>(&header.error())) return std::unexpected(archive_error(*bad));
    return std::unexpected(source_error());
  }
  return {};
}

std::expected<void, VideoError> ZipFile::copy_entry(const ez::ZipEntry& entry, int fd) {
  int write_error = 0;
  auto read = ez::read_entry_into(*source_, entry, fd, write_error);
  if (read) return {};
  const ez::EntryReadError& failure = read.error();
  if (const auto* refused = std::get_if<ez::EntryError>(&failure)) return std::unexpected(archive_error(*refused));
  if (std::holds_alternative<ez::SourceFailed>(failure)) return std::unexpected(source_error());
  return std::unexpected(VideoError::io(write_error));
}

}  // namespace nuvex::video::media
