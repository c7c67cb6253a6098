/*
 * Names the side files of a job and checks that its input files are on disk.
 */
#include "nuvex-video/postprocess/job_files.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-video/media/file_name_parts.hpp"

namespace nuvex::video::postprocess {

std::filesystem::path stem_sibling_path(const std::filesystem::path& path, std::string_view suffix) {
  // For "clip.mp4" and the suffix ".cover.jpg" this gives "clip.cover.jpg" in the same folder.
  const std::string name = media::stem_of(path).value_or(std::string()) + std::string(suffix);
  return path.parent_path() / name;
}

bool is_existing_file(const std::filesystem::path& path) {
  // The overload with an error code returns false where the other would throw, for example on a
  // folder that cannot be read.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::expected<std::filesystem::path, errors::VideoError> existing_input_file(const PostFile& file) {
  if (file.path && is_existing_file(*file.path)) return *file.path;
  return std::unexpected(errors::VideoError(
      errors::VideoError::MissingInput{file.path ? *file.path : std::filesystem::path(file.name)}));
}

std::string side_file_language(const std::optional<std::string>& language) {
  if (!language || language->empty() || language->size() > 35) return "und";
  // One character outside the set rejects the whole tag: "en.US" becomes "und", not "enUS".
  const bool plain = std::all_of(language->begin(), language->end(),
                                 [](char c) { return text::is_ascii_alnum(c) || c == '_' || c == '-'; });
  return plain ? *language : "und";
}

}  // namespace nuvex::video::postprocess
