#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/records/video_info.hpp"

// What the user's output template names for a video.
namespace nuvex::video::templating {

// The default output template.
inline constexpr std::string_view default_output_template = "%(title)s [%(id)s].%(ext)s";

// The file-name stem (no extension) the template gives: a trailing ".%(ext)s" dropped, missing
// fields tidied away with the separators and the bracket pair around them, empty brackets
// removed, white space collapsed, "-" and "_" trimmed; the title when nothing is left. Field
// values have "/" and "\" replaced by look-alikes; literal text stays as written.
std::string normalize_output_template(std::string_view template_text, const records::VideoInfo& video,
                                      std::string_view ext);

// The relative path (folders and file name, never empty) the template gives: split at "/" and
// "\" before any field is read, missing fields "NA", segments that come out empty, "." or ".."
// skipped, each other one a sanitised name. The file name keeps its "." and extension whole
// when it has to be shortened. No segment left: the sanitised id, ".", the extension.
std::filesystem::path render_output_path(std::string_view template_text, const records::VideoInfo& video,
                                         std::string_view ext);

}  // namespace nuvex::video::templating
