#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/postprocess/post_args.hpp"

namespace nuvex::video::postprocess {

// The path with its file name replaced by its stem (the name without its last extension, as
// lossy text; empty without a file name) followed by `suffix`: the job's side files
// ("<stem>.cover.jpg", "<stem>.vandumeta.txt", "<stem>.vandutmp.<ext>").
std::filesystem::path stem_sibling_path(const std::filesystem::path& path, std::string_view suffix);

// The piece's path when it names an existing regular file (links followed); else
// `VideoError::MissingInput` with the path, or the `name` as a path when it has none.
std::expected<std::filesystem::path, errors::VideoError> existing_input_file(const PostFile& file);

// Whether the path names an existing regular file, links followed; no error counts as yes.
bool is_existing_file(const std::filesystem::path& path);

// The language part of a subtitle side file's name: the track's tag, which the video site sent
// unchecked, only when it is 1 to 35 of A-Z, a-z, 0-9, "_" and "-"; else "und". So no "/",
// "\" or ".." reaches the path.
std::string side_file_language(const std::optional<std::string>& language);

}  // namespace nuvex::video::postprocess
