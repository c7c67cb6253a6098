#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::releases {

// The release host the tools come from: scheme and host, no trailing slash.
inline constexpr std::string_view kReleaseHostBase = "https://github.com";
// The SponsorBlock service the post-processing asks for a video's segments: scheme and host.
inline constexpr std::string_view kSponsorBlockBase = "https://sponsor.ajay.app";

// The release files of one platform (this one: Linux on the machine's architecture).
struct PlatformAssets {
  std::string ytdlp_unpacked;    // the unpacked yt-dlp build, an archive
  std::string ytdlp_single;      // the single yt-dlp program file
  std::string deno_archive;      // its checksum file is this name + ".sha256sum"
  std::string ffmpeg_archive;    // ffmpeg and ffprobe together
};
PlatformAssets platform_assets();

// Where the tools come from, given to the tool manager once. The host decides what runs, so a
// release build always uses the defaults; the developer program and test builds may point it at
// another https host and trust another CA (`with_release_host`).
struct ToolSources {
  std::string release_host = std::string(kReleaseHostBase);
  // The SponsorBlock service, reached with the same client and the same trusted roots.
  std::string sponsorblock = std::string(kSponsorBlockBase);
  // Roots trusted for the release host and the SponsorBlock service in place of the system's (a
  // test CA).
  std::optional<std::filesystem::path> ca_file;
  std::string ytdlp_repo = "yt-dlp/yt-dlp";
  std::string ytdlp_nightly_repo = "yt-dlp/yt-dlp-nightly-builds";
  std::string ytdlp_checksums = "SHA2-256SUMS";
  std::string deno_repo = "denoland/deno";
  std::string ffmpeg_repo = "BtbN/FFmpeg-Builds";
  std::string ffmpeg_checksums = "checksums.sha256";
  PlatformAssets assets = platform_assets();
};

// The sources with another release host: an https URL of a scheme and host (and port), no path,
// query or user name ("https://127.0.0.1:8443"), kept without a trailing slash. The error says
// what is wrong with it. `ca_file` replaces the trusted roots when given.
std::expected<ToolSources, std::string> with_release_host(ToolSources sources, std::string_view host,
                                                          std::optional<std::filesystem::path> ca_file);
// The sources with another SponsorBlock service, by the same rules ("the SponsorBlock service
// \"...\" is not an https address"). Release builds never call it; the developer programs and
// test builds do.
std::expected<ToolSources, std::string> with_sponsorblock_url(ToolSources sources, std::string_view url,
                                                              std::optional<std::filesystem::path> ca_file);

}  // namespace nuvex::video::releases
