/*
 * Writes the collected files into a temporary ZIP beside the output and moves it into place once
 * it is complete. The entry list is first stripped of the archive's own files and then sized, so
 * that progress has a total to be measured against. The writer's byte callback adds to a running
 * count, and its errors are translated to VideoError. A failure while writing removes the
 * temporary before the error is returned.
 */
#include "nuvex-video/media/pack/pack_zip.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "nuvex-base/archive/zip_writer.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-video/media/media_kind.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/pack/pack_entries.hpp"
#include "nuvex-video/media/remove_file_quietly.hpp"

namespace nuvex::video::media {

namespace fs = std::filesystem;
using archive::ZipWriteError;
using errors::VideoError;

namespace {

// Resolves links and ".." as far as the path exists, so it also works for a file not yet made. On
// an error the path is used as given.
fs::path canonical_or_self(const fs::path& path) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(path, ec);
  return ec ? path : c;
}

// Whether the entry's file is the archive being made: the temporary, libzip's own temporary
// beside it ("<temp>.XXXXXX"), or the output.
class SelfGuard {
 public:
  // Only the output's folder is kept, so the temporary must lie in that same folder, as
  // temp_sibling_path provides. A bare output name has an empty parent; "." stands in for it and
  // resolves to the current directory.
  SelfGuard(const fs::path& temp, const fs::path& output)
      : folder_(canonical_or_self(output.parent_path().empty() ? fs::path(".") : output.parent_path())),
        temp_name_(temp.filename().native()), output_name_(output.filename().native()) {}
  bool is_self(const fs::path& source) const {
    // The source is resolved as well, so a link that leads to the output is recognised by its
    // target.
    const fs::path c = canonical_or_self(source);
    if (c.parent_path() != folder_) return false;
    const std::string name = c.filename().native();
    // The added dot limits the prefix match: "photos.nuvextmp.zip.Ab12cd" is caught,
    // "photos.nuvextmp.zip2" is not.
    return name == temp_name_ || name == output_name_ || name.starts_with(temp_name_ + ".");
  }

 private:
  fs::path folder_;
  std::string temp_name_;
  std::string output_name_;
};

archive::DosTime entry_time(const fs::path& source) {
  std::error_code ec;
  const auto written = fs::last_write_time(source, ec);
  // An unreadable time does not keep the file out of the archive; the entry gets the fixed epoch.
  if (ec) return archive::kDosEpoch;
  const auto instant = std::chrono::file_clock::to_sys(written);
  return archive::dos_time(platform::to_local(std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant)));
}

VideoError from_zip(const ZipWriteError& error) {
  switch (error.kind) {
    case ZipWriteError::Kind::io:
      return VideoError::Io{error.io};
    case ZipWriteError::Kind::cancelled:
      return VideoError::Cancelled{};
    case ZipWriteError::Kind::archive:
      break;
  }
  return VideoError::Archive{error.text};
}

}  // namespace

bool stored_in_pack(std::string_view entry_name) {
  // The extension comes from the name inside the archive, and in lower case, so "photos/A.JPG" is
  // stored.
  const std::string ext = lower_extension(fs::path(std::string(entry_name)));
  return !ext.empty() && std::find(PACK_STORED_EXTENSIONS.begin(), PACK_STORED_EXTENSIONS.end(), ext) !=
                             PACK_STORED_EXTENSIONS.end();
}

std::expected<MediaOutcome, VideoError> pack_zip(const std::vector<fs::path>& inputs, const fs::path& output,
                                                 const SpanCallback& progress, std::stop_token cancel) {
  const fs::path temp = temp_sibling_path(output);
  std::vector<PackEntry> entries = collect_pack_entries(inputs);
  const SelfGuard guard(temp, output);
  // Done before the sizes are summed, so files left out do not count towards the total and
  // progress can reach 1 without them.
  std::erase_if(entries, [&](const PackEntry& e) { return guard.is_self(e.source); });

  std::uint64_t total = 0;
  for (const PackEntry& e : entries) {
    std::error_code ec;
    const auto size = fs::file_size(e.source, ec);
    // A file without a readable size adds nothing here; the write loop asks again and returns the
    // error then.
    if (!ec) total += size;
  }
  // With no entries, or only empty files, the sum is 0 and the callback would divide by it.
  total = std::max<std::uint64_t>(total, 1);

  std::uint64_t done = 0;
  archive::ZipWriterOptions options;
  options.stop = std::move(cancel);
  options.mode = 0666;  // the user's own archive: the umask decides
  // Holds references to done, total and progress, which is sound because the writer that owns the
  // callback lives only inside the lambda below and ends before them.
  options.on_bytes = [&](std::uint64_t bytes) {
    done += bytes;
    if (progress) progress(SpanReport{static_cast<double>(done) / static_cast<double>(total), false});
  };
  // Called on the spot, so that each early return lands in one result and the writer is destroyed
  // before the temporary is removed or moved.
  auto written = [&]() -> std::expected<void, VideoError> {
    auto writer = archive::ZipWriter::create(temp, std::move(options));
    if (!writer) return std::unexpected(from_zip(writer.error()));
    for (const PackEntry& e : entries) {
      auto size = archive::readable_file_size(e.source);
      // One unreadable source ends the whole packing; no entry is skipped silently.
      if (!size) return std::unexpected(VideoError::Io{size.error()});
      const archive::ZipEntryOptions entry{stored_in_pack(e.name) ? archive::ZipMethod::stored : archive::ZipMethod::deflated,
                                           entry_time(e.source)};
      if (auto added = writer->add_file(e.name, e.source, *size, entry); !added) return std::unexpected(from_zip(added.error()));
    }
    if (auto finished = writer->finish(); !finished) return std::unexpected(from_zip(finished.error()));
    return {};
  }();
  if (!written) {
    remove_file_quietly(temp);
    return std::unexpected(std::move(written.error()));
  }
  auto final_path = free_sibling_path(temp, output);
  if (!final_path) return std::unexpected(VideoError::Io{final_path.error()});
  std::error_code ec;
  // Measured at the path the move returned, since that may be a numbered name and not `output`.
  const auto size = fs::file_size(*final_path, ec);
  if (ec) return std::unexpected(VideoError::Io{ec});
  return MediaOutcome{std::move(*final_path), size};
}

}  // namespace nuvex::video::media
