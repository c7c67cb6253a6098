#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tool releases as the release host publishes them, built at test time from Debian's
// programs: archives in the assets' layouts and checksum files in the three layouts the releases
// use. The asset names are the product's (`ToolSources`); they can be checked against the real
// host only by hand.
namespace nuvex::testing::release_host {

// One member of a test archive, made by the functions below.
struct ArchiveMember {
  std::string name;
  std::string bytes;          // a file's data, a link's target
  std::uint32_t mode;         // file type and permission bits, stored as a Unix host's
  std::string hardlink_to;    // tar only: a hard link to this earlier member
  bool encrypted;             // ZIP only: AES-256 with a password no one supplies
};
inline ArchiveMember member_file(std::string name, std::string bytes, std::uint32_t mode = 0100644) {
  return {std::move(name), std::move(bytes), mode, "", false};
}
inline ArchiveMember member_folder(std::string name) { return {std::move(name), "", 040755, "", false}; }
inline ArchiveMember member_link(std::string name, std::string target) {
  return {std::move(name), std::move(target), 0120777, "", false};
}
inline ArchiveMember member_hard_link(std::string name, std::string to) {
  return {std::move(name), "", 0100755, std::move(to), false};
}
inline ArchiveMember member_device(std::string name) { return {std::move(name), "", 0020644, "", false}; }
inline ArchiveMember member_encrypted(std::string name, std::string bytes) {
  return {std::move(name), std::move(bytes), 0100755, "", true};
}

// A ZIP archive of the members, in order (libzip; files deflated). A name ending in "/" is a
// folder.
std::expected<std::string, std::string> zip_archive(const std::vector<ArchiveMember>& members);
// An xz-compressed pax archive of the members, in order (libarchive).
std::expected<std::string, std::string> tar_xz_archive(const std::vector<ArchiveMember>& members);

// "yt-dlp_linux.zip": Debian's /usr/bin/yt-dlp as "yt-dlp_linux" (0755) and its support folder
// "_internal/" (a 0755 library and a 0644 data file).
std::expected<std::string, std::string> ytdlp_unpacked_zip();
// "yt-dlp_linux": the single program file.
std::expected<std::string, std::string> ytdlp_single_file();
// "deno-x86_64-unknown-linux-gnu.zip": `program` as "deno".
std::expected<std::string, std::string> deno_zip(const std::filesystem::path& program);
// "ffmpeg-master-latest-linux64-gpl.tar.xz": Debian's ffmpeg and ffprobe under
// "ffmpeg-master-latest-linux64-gpl/bin/" and a doc file; without ffprobe when asked.
std::expected<std::string, std::string> ffmpeg_tar_xz(bool with_ffprobe = true);

// Checksum file layouts: "digest  name" lines (sha256sum), the same with "*" marks and a path
// prefix, and deno's heading table ("Algorithm Hash Path", a rule, "SHA256 DIGEST path").
struct Listed {
  std::string name;
  std::string digest;
};
std::string sha256sum_lines(const std::vector<Listed>& files);
std::string starred_lines(const std::vector<Listed>& files, std::string_view prefix);
std::string heading_table(const Listed& file);

std::string sha256_of(std::string_view bytes);

}  // namespace nuvex::testing::release_host
