/*
 * Maps file extensions to conversion targets and tells whether an ffmpeg encoder listing covers
 * what a target needs. Everything rests on constant tables: encoders_available_for takes a
 * target's names from target_encoders and looks each up in the listing text with encoder_listed.
 */
#include "nuvex-video/media/conversion_target.hpp"

#include <array>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::media {
namespace {

struct ExtensionRow {
  std::string_view extension;
  Target target;
};

// The array size must match the rows: a spare row would hold an empty extension with Target::mp3,
// and an empty extension would then match it.
constexpr std::array<ExtensionRow, 16> kExtensions = {{
    {"mp3", Target::mp3},   {"m4a", Target::m4a},   {"m4b", Target::m4a}, {"wav", Target::wav},
    {"flac", Target::flac}, {"ogg", Target::ogg},   {"oga", Target::ogg}, {"jpg", Target::jpg},
    {"jpeg", Target::jpg},  {"jfif", Target::jpg},  {"png", Target::png}, {"webp", Target::webp},
    {"mp4", Target::mp4},   {"m4v", Target::mp4},   {"webm", Target::webm}, {"gif", Target::gif},
}};

// These arrays have static storage because target_encoders returns spans pointing into them.
constexpr std::array<std::string_view, 1> kMp3 = {"libmp3lame"};
constexpr std::array<std::string_view, 1> kWebp = {"libwebp"};
constexpr std::array<std::string_view, 1> kMp4 = {"libx264"};
constexpr std::array<std::string_view, 2> kWebm = {"libvpx-vp9", "libopus"};

}  // namespace

std::optional<Target> target_from_extension(std::string_view extension) {
  for (const auto& row : kExtensions) {
    if (row.extension == extension) return row.target;
  }
  return std::nullopt;
}

std::span<const std::string_view> target_encoders(Target target) {
  switch (target) {
    case Target::mp3:
      return kMp3;
    case Target::webp:
      return kWebp;
    case Target::mp4:
      return kMp4;
    case Target::webm:
      return kWebm;
    default:
      // The empty span makes encoders_available_for true whatever the listing says.
      return {};
  }
}

bool encoder_listed(std::string_view encoders, std::string_view name) {
  std::size_t start = 0;
  while (start <= encoders.size()) {
    const auto end = encoders.find('\n', start);
    const auto line = encoders.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const auto words = text::split_at_white_space(line);
    // In " V....D libx264 H.264" the flags are word 0 and the name is word 1; shorter lines are
    // skipped.
    if (words.size() >= 2 && words[1] == name) return true;
    if (end == std::string_view::npos) break;
    // After a final newline start equals the size, which substr accepts as one last empty line.
    start = end + 1;
  }
  return false;
}

bool encoders_available_for(Target target, std::string_view encoders) {
  for (const auto name : target_encoders(target)) {
    if (!encoder_listed(encoders, name)) return false;
  }
  return true;
}

}  // namespace nuvex::video::media
