#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

// Debian's ffmpeg and ffprobe for the tests that check real encodes.
namespace nuvex::video::media::real_media {

inline const std::filesystem::path kFfmpeg = "/usr/bin/ffmpeg";
inline const std::filesystem::path kFfprobe = "/usr/bin/ffprobe";

// Runs the program to its end; its standard output, or what went wrong with standard error.
std::expected<std::string, std::string> run_tool(const std::filesystem::path& program, std::vector<std::string> args);

// ffmpeg -loglevel error -y ARGS (a lavfi source and an output, say).
std::expected<void, std::string> make_media(std::vector<std::string> args);

// The container's format name as ffprobe gives it ("mov,mp4,m4a,3gp,3g2,mj2", "gif").
std::string format_name(const std::filesystem::path& path);

// The codec names of the file's streams in their order, joined by "," ("h264,aac").
std::string codec_names(const std::filesystem::path& path);

// The first picture of the file as width × height × 3 bytes of RGB.
std::vector<std::uint8_t> rgb24_pixels(const std::filesystem::path& path);

}  // namespace nuvex::video::media::real_media
