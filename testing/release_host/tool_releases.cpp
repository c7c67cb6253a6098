/*
 * Builds release archives in memory, and the checksum texts that go with them. The two archive
 * writers turn a list of members into the finished archive's bytes without a file on disk; the
 * release builders read programs from disk, arrange them as members and hand the list to one of
 * the writers. Errors of libzip, libarchive and the file reads come back as text in the unexpected
 * value. The checksum functions only format: they print the digests they are given, so a caller
 * can list a wrong one on purpose.
 */
#include "testing/release_host/tool_releases.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <cctype>
#include <memory>

#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::testing::release_host {
namespace {

// The message may live inside the error object, so it is copied before zip_error_fini releases it.
// The error must not be used again after this call.
std::string zip_text(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

std::string zip_text(zip_t* archive) { return zip_strerror(archive); }

constexpr std::string_view kFfmpegFolder = "ffmpeg-master-latest-linux64-gpl";

}  // namespace

std::expected<std::string, std::string> zip_archive(const std::vector<ArchiveMember>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return std::unexpected(zip_text(&error));
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(buffer);
    return std::unexpected(zip_text(&error));
  }
  // The open archive owns one reference to the buffer and gives it up in zip_close or zip_discard.
  // This second reference keeps the buffer alive so that the written bytes can be read out
  // afterwards.
  zip_source_keep(buffer);
  for (const ArchiveMember& member : members) {
    zip_int64_t index = -1;
    if (member.name.ends_with('/')) {
      index = zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // With 0 as the last argument libzip neither copies nor frees the data, and it reads it only
      // in zip_close. The members must therefore stay unchanged until the archive is closed.
      zip_source_t* data = zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
      if (data == nullptr) return std::unexpected(zip_text(archive));
      index = zip_file_add(archive, member.name.c_str(), data, ZIP_FL_ENC_UTF_8);
      // A successful zip_file_add takes over the source; after a failure it still belongs to the
      // caller and has to be freed here.
      if (index < 0) zip_source_free(data);
    }
    if (index < 0) return std::unexpected(member.name + ": " + zip_text(archive));
    const auto at = static_cast<zip_uint64_t>(index);
    // A Unix host's mode sits in the upper 16 bits of the external attributes: 0100755 is 0x81ED
    // and is stored as 0x81ED0000. Without the Unix mark an unpacker would not read these bits as
    // permissions.
    if (zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, member.mode << 16) != 0) {
      return std::unexpected(zip_text(archive));
    }
    if (member.encrypted && zip_file_set_encryption(archive, at, ZIP_EM_AES_256, "no one knows") != 0) {
      return std::unexpected(zip_text(archive));
    }
  }
  // The compressing and writing happen here, so errors in member data can first appear at this
  // point. A failed close leaves the archive open: its message is copied, then zip_discard drops
  // the archive's reference and zip_source_free the kept one.
  if (zip_close(archive) != 0) {
    std::string text = zip_text(archive);
    zip_discard(archive);
    zip_source_free(buffer);
    return std::unexpected(text);
  }
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    // A short read empties the result, so that a truncated archive ends in the error below and is
    // not handed out as a good one.
    if (got != static_cast<zip_int64_t>(bytes.size())) bytes.clear();
  }
  zip_source_free(buffer);
  if (bytes.empty()) return std::unexpected("cannot read the written ZIP archive back");
  return bytes;
}

std::expected<std::string, std::string> tar_xz_archive(const std::vector<ArchiveMember>& members) {
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  archive_write_set_format_pax_restricted(writer.get());
  archive_write_add_filter_xz(writer.get());
  // libarchive writes into this fixed 64 MiB buffer and cannot grow it, so the compressed archive
  // has to fit. The buffer must not be resized while the writer is open, because the writer holds
  // its address; used receives the number of bytes written.
  std::string bytes(64 * 1024 * 1024, '\0');
  std::size_t used = 0;
  if (archive_write_open_memory(writer.get(), bytes.data(), bytes.size(), &used) != ARCHIVE_OK) {
    return std::unexpected(archive_error_string(writer.get()));
  }
  for (const ArchiveMember& member : members) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_mode(entry.get(), member.mode);
    // A constant time keeps the clock out of the headers, so the time of the build does not alter
    // the archive.
    archive_entry_set_mtime(entry.get(), 1'700'000'000, 0);
    // The mask 0170000 keeps the file type bits: 0120777 gives 0120000, a symbolic link, and
    // 0100755 gives 0100000, a regular file. A link's target travels in the header, so links get
    // no size and no data below.
    const bool link = (member.mode & 0170000) == 0120000;
    if (link) {
      archive_entry_set_symlink(entry.get(), member.bytes.c_str());
    } else if (!member.hardlink_to.empty()) {
      archive_entry_set_hardlink(entry.get(), member.hardlink_to.c_str());
    } else if ((member.mode & 0170000) == 0100000) {
      // The size has to be in the header before any data is written, since libarchive accepts no
      // more data for an entry than its header declares.
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      return std::unexpected(member.name + ": " + archive_error_string(writer.get()));
    }
    if (!link && member.hardlink_to.empty() && !member.bytes.empty() &&
        archive_write_data(writer.get(), member.bytes.data(), member.bytes.size()) < 0) {
      return std::unexpected(member.name + ": " + archive_error_string(writer.get()));
    }
  }
  // Closing flushes what the xz filter still holds and writes the end of the archive. Only then is
  // used final, so the trimming to it has to come after.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return std::unexpected(archive_error_string(writer.get()));
  bytes.resize(used);
  return bytes;
}

std::expected<std::string, std::string> ytdlp_single_file() { return fixtures::read_text_file("/usr/bin/yt-dlp"); }

std::expected<std::string, std::string> ytdlp_unpacked_zip() {
  auto program = ytdlp_single_file();
  if (!program) return std::unexpected(program.error());
  return zip_archive({
      member_file("yt-dlp_linux", *program, 0100755),
      member_folder("_internal/"),
      member_file("_internal/libpython3.so", "a support library", 0100755),
      member_file("_internal/base_library.zip", "support data"),
  });
}

std::expected<std::string, std::string> deno_zip(const std::filesystem::path& program) {
  auto bytes = fixtures::read_text_file(program);
  if (!bytes) return std::unexpected(bytes.error());
  return zip_archive({member_file("deno", std::move(*bytes), 0100755)});
}

std::expected<std::string, std::string> ffmpeg_tar_xz(bool with_ffprobe) {
  auto ffmpeg = fixtures::read_text_file("/usr/bin/ffmpeg");
  if (!ffmpeg) return std::unexpected(ffmpeg.error());
  auto ffprobe = fixtures::read_text_file("/usr/bin/ffprobe");
  if (!ffprobe) return std::unexpected(ffprobe.error());
  const std::string top(kFfmpegFolder);
  std::vector<ArchiveMember> members{
      member_folder(top + "/"),
      member_folder(top + "/bin/"),
      member_file(top + "/bin/ffmpeg", std::move(*ffmpeg), 0100755),
  };
  if (with_ffprobe) members.push_back(member_file(top + "/bin/ffprobe", std::move(*ffprobe), 0100755));
  members.push_back(member_file(top + "/doc/ffmpeg.html", "<html>ffmpeg</html>"));
  return tar_xz_archive(members);
}

std::string sha256sum_lines(const std::vector<Listed>& files) {
  std::string out;
  for (const Listed& file : files) out += file.digest + "  " + file.name + "\n";
  return out;
}

// The prefix goes between the star and the name: with "./" and "a.zip" a line reads "DIGEST
// *./a.zip".
std::string starred_lines(const std::vector<Listed>& files, std::string_view prefix) {
  std::string out;
  for (const Listed& file : files) out += file.digest + " *" + std::string(prefix) + file.name + "\n";
  return out;
}

std::string heading_table(const Listed& file) {
  std::string upper = file.digest;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The name stands at the end of a full path and the last line ends in "\r\n", so a reader has to
  // split off the folder and drop the carriage return to find the file name.
  return "Algorithm       Hash                                                                   Path\n"
         "---------       ----                                                                   ----\n"
         "SHA256          " + upper + "       /home/runner/work/deno/" + file.name + "\r\n";
}

std::string sha256_of(std::string_view bytes) { return fixtures::sha256_hex(bytes); }

}  // namespace nuvex::testing::release_host
