#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Stand-ins for the external tools (yt-dlp, ffmpeg, ffprobe, deno): small /bin/sh programs that
// answer their version switch as the real ones do, or fail in a chosen way.
namespace nuvex::testing::fake_tools {

// What the real programs print for their version switch (first lines).
inline constexpr std::string_view kYtdlpVersionOutput = "2025.11.12\n";
inline constexpr std::string_view kFfmpegVersionOutput =
    "ffmpeg version 7.1 Copyright (c) 2000-2024 the FFmpeg developers\n"
    "built with gcc 14.2.0 (GCC)\n"
    "libavutil      59. 39.100 / 59. 39.100\n";
inline constexpr std::string_view kFfprobeVersionOutput =
    "ffprobe version 7.1 Copyright (c) 2007-2024 the FFmpeg developers\n"
    "built with gcc 14.2.0 (GCC)\n";
inline constexpr std::string_view kDenoVersionOutput =
    "deno 2.1.4 (stable, release, x86_64-unknown-linux-gnu)\n"
    "v8 13.0.245.12-rusty\n"
    "typescript 5.6.2\n";

struct FakeTool {
  std::string out;     // written to standard output
  std::string err{};   // written to standard error
  int exit_code = 0;
  bool hang = false;   // after writing, sleeps for an hour instead of exiting
  // A line (the arguments) appended to this file at every start: a count of runs.
  std::optional<std::filesystem::path> start_log{};
  // Bytes of a comment that make the program longer (another size, same behaviour).
  std::size_t padding = 0;
  // The script waits until this FIFO is opened for writing and written to, before it answers.
  std::optional<std::filesystem::path> gate{};
};

// Writes the program at `path` with mode 0755 (replacing what is there): written to a sibling,
// then renamed, so no descriptor open for writing can make a start fail ("text file busy").
std::expected<void, std::string> write_fake_tool(const std::filesystem::path& path, const FakeTool& tool);

// A file at `path` that answers like the named tool: "yt-dlp", "ffmpeg", "ffprobe" or "deno".
std::expected<void, std::string> write_answering_tool(const std::filesystem::path& path, std::string_view name,
                                                      std::optional<std::filesystem::path> start_log = {});

// How many times a program with `start_log` has started (the lines of the log).
std::size_t starts(const std::filesystem::path& start_log);

}  // namespace nuvex::testing::fake_tools
