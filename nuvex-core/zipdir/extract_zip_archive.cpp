/*
 * Unpacks a ZIP into a new folder beside it, or leaves no new folder behind if an entry fails. The
 * ZIP is opened once and listed, the sizes are added up and compared with the free space, and only
 * then is the target folder made. Entries are then written one by one in listed order through the
 * same open source. The first failure travels back as an ExtractError, and the half-filled folder
 * is removed on the way.
 */
#include "nuvex-core/zipdir/extract_zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/placement/free_space.hpp"
#include "nuvex-engine/zipdir/entry_name.hpp"
#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"

namespace nuvex::core::zipdir {

namespace {

namespace fs = std::filesystem;
namespace ez = engine::zipdir;

constexpr std::string_view kLogTarget = "nuvex_core::zipdir";

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

ExtractError with_cause(std::string message, const std::error_code& cause) {
  return ExtractError{std::move(message), {cause.message()}};
}

// The entry's failure as the user reads it; the source's and the sink's errors are theirs.
ExtractError read_failure(const ez::EntryReadError& failure, const ez::FileSource& source, int write_error) {
  // An entry's own fault is told in its own words without a cause. A failed read takes its cause
  // from the source, and what remains is a failed write, explained by the errno in write_error.
  if (const auto* entry = std::get_if<ez::EntryError>(&failure)) return ExtractError{std::string(ez::error_text(*entry)), {}};
  if (std::holds_alternative<ez::SourceFailed>(failure)) return with_cause("read the ZIP", source.error());
  return ExtractError{"write the file", {system_text(write_error)}};
}

// Makes "<base>/<name>", else "<base>/<name> (n)" for n = 2, 3, ...: each attempt a plain mkdir,
// so of two extractions at once each gets a folder of its own.
std::expected<fs::path, ExtractError> make_target_folder(const fs::path& base, const std::string& name) {
  for (std::uint64_t n = 1;; ++n) {
    fs::path candidate = base / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    // mkdir gives EEXIST for a file of that name too, so the next number is tried then as well.
    // Any other error would recur with each number and ends the search.
    if (errno != EEXIST || n == std::numeric_limits<std::uint64_t>::max()) {
      return std::unexpected(ExtractError{"create the folder", {system_text(errno)}});
    }
  }
}

// A wrapped sum would look small and slip past the free-space check. With b = 5 and a one below
// the maximum, a exceeds maximum - 5, so the maximum is returned.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// One file entry into `path`: skipped (no error) when the file cannot be made.
std::expected<void, ExtractError> write_file_entry(ez::FileSource& source, const ez::ZipEntry& entry,
                                                   const fs::path& path) {
  std::error_code ec;
  // A ZIP may list a file before its folder, or never list the folder at all.
  fs::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(with_cause("create the folder", ec));
  // O_EXCL makes the first of two entries with one name win, and also refuses a link that stands
  // at that name.
  platform::Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) return {};  // the name exists already, or is not allowed here
  int write_error = 0;
  auto read = ez::read_entry_into(source, entry, file.get(), write_error);
  if (!read) return std::unexpected(read_failure(read.error(), source, write_error));
  // Set on the open descriptor after the data is written, and not subject to the umask. The mask
  // turns 04755 into 0755; an entry without a Unix mode keeps what open gave it.
  if (auto mode = ez::unix_mode(entry); mode && ::fchmod(file.get(), *mode & 0777) != 0) {
    return std::unexpected(ExtractError{"set the file's mode", {system_text(errno)}});
  }
  // Closed by hand because close can still report a failed write; release() keeps the Fd from
  // closing it a second time.
  if (::close(file.release()) != 0) return std::unexpected(ExtractError{"write the file", {system_text(errno)}});
  return {};
}

std::expected<void, ExtractError> extract_entries(ez::FileSource& source, const std::vector<ez::ZipEntry>& entries,
                                                  const fs::path& target) {
  for (const ez::ZipEntry& entry : entries) {
    // Both checks come before the skips below, so a damaged or unsupported entry fails the whole
    // extraction even if it would have been passed over. Nothing is written yet, hence the write
    // error of 0.
    if (auto header = ez::entry_data_offset(source, entry); !header) return std::unexpected(read_failure(header.error(), source, 0));
    if (auto refused = ez::entry_refusal(entry)) return std::unexpected(ExtractError{std::string(ez::error_text(*refused)), {}});
    auto name = ez::enclosed_name(entry);
    if (!name) {
      log::warn(kLogTarget, "skipped a ZIP entry outside its folder: " + ez::decode_stored_name(entry.stored_name, entry.flags));
      continue;
    }
    if (ez::is_symlink(entry)) continue;
    const fs::path path = target / *name;
    if (ez::is_folder(entry)) {
      std::error_code ec;
      fs::create_directories(path, ec);
      if (ec) return std::unexpected(with_cause("create the folder", ec));
      continue;
    }
    if (auto written = write_file_entry(source, entry, path); !written) return written;
  }
  return {};
}

}  // namespace

std::string extract_folder_name(const fs::path& zip) {
  // The name below is a view into this string, so the string must stay alive until the copy is
  // returned.
  const std::string stem = text::to_valid_utf8(zip.filename().stem().native());
  const std::string_view name = text::trim(stem);
  // The empty test must come first, as front() needs a character. The dot test also catches
  // "..zip", whose stem "." would mean the base folder itself.
  if (name.empty() || name.front() == '.') return "Extracted";
  return std::string(name);
}

std::expected<fs::path, ExtractError> extract_zip_archive(const fs::path& zip, const ExtractOptions& options) {
  platform::Fd file(::open(zip.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(ExtractError{"open the ZIP", {system_text(errno)}});
  struct stat st {};
  // The size comes from the open descriptor, so it belongs to the file being read even if the path
  // is replaced meanwhile.
  if (::fstat(file.get(), &st) != 0) return std::unexpected(ExtractError{"open the ZIP", {system_text(errno)}});
  ez::FileSource source(file.get());
  auto entries = ez::list_zip(source, static_cast<std::uint64_t>(st.st_size));
  if (!entries) {
    if (const auto* dir = std::get_if<ez::ZipDirError>(&entries.error())) {
      return std::unexpected(ExtractError{std::string(ez::error_text(*dir)), {}});
    }
    return std::unexpected(with_cause("read the ZIP", source.error()));
  }
  const fs::path base = zip.parent_path();
  if (base.empty()) return std::unexpected(ExtractError{"the ZIP has no folder", {}});

  std::uint64_t total = 0;
  for (const ez::ZipEntry& entry : *entries) {
    // An entry without a usable header adds nothing here and ends the extraction later with its
    // own error. Links and outside names are counted although they will be skipped, so the need
    // may be overstated.
    if (ez::entry_data_offset(source, entry)) total = saturating_add(total, entry.uncompressed_size);
  }
  const auto free = options.free_space ? options.free_space(base) : manager::placement::free_space_at(base);
  if (free && *free < total) {
    return std::unexpected(ExtractError{
        "not enough free space: the files need " + std::to_string(total) + " bytes, " + std::to_string(*free) + " are free",
        {}});
  }

  auto target = make_target_folder(base, extract_folder_name(zip));
  if (!target) return std::unexpected(target.error());
  if (auto done = extract_entries(source, *entries, *target); !done) {
    // A failed clean-up is not reported, so that the caller still gets the reason the extraction
    // stopped.
    std::error_code ignored;
    fs::remove_all(*target, ignored);
    return std::unexpected(done.error());
  }
  return *target;
}

}  // namespace nuvex::core::zipdir
