/*
 * Cuts repository paths into views and judges files by the pieces. Extension checks go through
 * extension_of, which first narrows the path to its file name, so a dot in a folder name does not
 * count. The returned views point into the caller's path and are valid only as long as its text
 * is.
 */
#include "nuvex-core/hub/repo_path.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::core::hub {

namespace {

constexpr std::array<std::string_view, 7> kOtherRuntimeFolders = {"mlx",      "onnx",     "coreml",  "tflite",
                                                                   "openvino", "original", "tensorrt"};
constexpr std::array<std::string_view, 8> kOtherRuntimeExtensions = {"h5",     "ot",      "pb",      "onnx",
                                                                      "tflite", "msgpack", "mlmodel", "onnx_data"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> holding_folder_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // Cutting the last part off and asking for the file name again gives the innermost folder:
  // "a/b/c.gguf" becomes "a/b", then "b".
  return file_name_of(path.substr(0, slash));
}

namespace {

std::string_view extension_of(std::string_view path) {
  std::string_view name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  // For a name ending in a dot, dot + 1 equals the size, which substr accepts and answers with an
  // empty view.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

std::string file_extension_lower(std::string_view path) { return text::ascii_lower(extension_of(path)); }

bool has_extension(std::string_view path, std::string_view lower) {
  return text::ascii_iequal(extension_of(path), lower);
}

bool is_gguf_file(std::string_view path) { return has_extension(path, "gguf"); }

bool is_other_format_file(std::string_view path) {
  const std::string lower = text::ascii_lower(path);
  // The view points into `lower`, so that string must stay alive through the checks below.
  const std::string_view first = std::string_view(lower).substr(0, lower.find('/'));
  return listed(kOtherRuntimeFolders, first) || listed(kOtherRuntimeExtensions, file_extension_lower(lower)) ||
         lower.ends_with("/model.mlpackage");
}

}  // namespace nuvex::core::hub
