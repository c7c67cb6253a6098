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
  return file_name_of(path.substr(0, slash));
}

std::string file_extension_lower(std::string_view path) {
  std::string_view name = file_name_of(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return text::ascii_lower(name.substr(dot + 1));
}

bool is_gguf_file(std::string_view path) { return file_extension_lower(path) == "gguf"; }

bool is_other_format_file(std::string_view path) {
  const std::string lower = text::ascii_lower(path);
  const std::string_view first = std::string_view(lower).substr(0, lower.find('/'));
  return listed(kOtherRuntimeFolders, first) || listed(kOtherRuntimeExtensions, file_extension_lower(lower)) ||
         lower.ends_with("/model.mlpackage");
}

}  // namespace nuvex::core::hub
