#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::video::media {

// A subtitle file to embed: its path and the tags written on its stream.
struct SubtitleInput {
  std::filesystem::path path;
  std::optional<std::string> language;  // a language tag such as en, en-US or pt_BR
  std::optional<std::string> title;
  friend bool operator==(const SubtitleInput&, const SubtitleInput&) = default;
};

// A subtitle file added as an ffmpeg input: its tags and its input number.
struct SubtitleMap {
  std::optional<std::string> language;
  std::size_t input = 0;
  std::optional<std::string> title;
  friend bool operator==(const SubtitleMap&, const SubtitleMap&) = default;
};

// Appends `options`, "-i" and the path to `args` and gives the input its number: the counter's
// value, which then grows by one (an argument list's counter starts at 0). The path goes in as
// its own bytes, which is what ffmpeg opens.
std::size_t add_ffmpeg_input(std::size_t& counter, std::vector<std::string>& args, const std::filesystem::path& path,
                             const std::vector<std::string_view>& options = {});

// Every subtitle file as an input without options, in list order; one map per file.
std::vector<SubtitleMap> subtitle_inputs(const std::vector<SubtitleInput>& subtitles, std::size_t& counter,
                                         std::vector<std::string>& args);

}  // namespace nuvex::video::media
