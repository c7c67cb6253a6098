#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/release_host/release_host.hpp"
#include "testing/release_host/tool_releases.hpp"

// The latest releases of yt-dlp, deno and ffmpeg on a `ReleaseHost`, as the product asks for them:
// yt-dlp's unpacked build and deno holding fake programs (written under `work`), ffmpeg Debian's
// programs. Header only: its users link the fake tools, the fixtures and the release host.
namespace nuvex::testing::release_host {

inline const std::string kNightlyRepo = "yt-dlp/yt-dlp-nightly-builds";
inline const std::string kYtdlpTag = "2025.11.20";
inline const std::string kYtdlpZip = "yt-dlp_linux.zip";
inline const std::string kDenoRepo = "denoland/deno";
inline const std::string kDenoZip = "deno-x86_64-unknown-linux-gnu.zip";
inline const std::string kFfmpegRepo = "BtbN/FFmpeg-Builds";
inline const std::string kFfmpegArchive = "ffmpeg-master-latest-linux64-gpl.tar.xz";

struct PublishedTools {
  ReleaseHost& host;
  std::filesystem::path work;  // where the programs are made

  // A program's bytes as the fake of `tool` is written: the answering one unless `fake` says
  // otherwise.
  std::string fake_bytes(std::string_view tool, const fake_tools::FakeTool& fake = {}) const {
    const std::filesystem::path made = work / std::string(tool);
    std::filesystem::create_directories(work);
    const bool answering = fake.out.empty() && !fake.hang && fake.exit_code == 0;
    auto written = answering ? fake_tools::write_answering_tool(made, tool) : fake_tools::write_fake_tool(made, fake);
    if (!written) return {};
    return fixtures::read_text_file(made).value_or("");
  }
  // The unpacked yt-dlp build holding `program` as "yt-dlp_linux"; the archive's digest.
  std::string ytdlp(const std::string& program) const {
    const std::string zip = zip_archive({member_file("yt-dlp_linux", program, 0100755), member_folder("_internal/"),
                                         member_file("_internal/data.txt", "support")})
                                .value();
    const std::string digest = sha256_of(zip);
    host.publish(kNightlyRepo, kYtdlpTag, {{kYtdlpZip, zip}, {"SHA2-256SUMS", sha256sum_lines({{kYtdlpZip, digest}})}});
    return digest;
  }
  void ytdlp() const { ytdlp(fake_bytes("yt-dlp")); }
  void deno() const {
    fake_bytes("deno");
    const std::string zip = deno_zip(work / "deno").value();
    host.publish(kDenoRepo, "v2.1.4", {{kDenoZip, zip}, {kDenoZip + ".sha256sum", sha256sum_lines({{kDenoZip, sha256_of(zip)}})}});
  }
  void ffmpeg() const {
    static const std::string archive = ffmpeg_tar_xz().value();
    host.publish(kFfmpegRepo, "latest",
                 {{kFfmpegArchive, archive}, {"checksums.sha256", sha256sum_lines({{kFfmpegArchive, sha256_of(archive)}})}});
  }
  void all() const {
    ytdlp();
    deno();
    ffmpeg();
  }
  // How often the host was asked for the release file.
  std::size_t asked(const std::string& file) const {
    const auto files = host.files_asked();
    return static_cast<std::size_t>(std::count(files.begin(), files.end(), file));
  }
};

}  // namespace nuvex::testing::release_host
