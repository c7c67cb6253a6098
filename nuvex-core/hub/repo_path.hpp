#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a repository file's path says about the file: its name, folder, extension and format.
namespace nuvex::core::hub {

// The text after the last "/" (the whole path when there is none).
std::string_view file_name_of(std::string_view path);

// The name of the folder directly holding the file; none for a file at the top.
std::optional<std::string_view> holding_folder_name(std::string_view path);

// The text after the file name's last ".", ASCII lower case; empty when the name has no "." or
// ends with one.
std::string file_extension_lower(std::string_view path);
// Whether `file_extension_lower` of the path is `lower` (given in lower case), without a copy.
bool has_extension(std::string_view path, std::string_view lower);

bool is_gguf_file(std::string_view path);

// A file only other runtimes use: under a top folder "mlx", "onnx", "coreml", "tflite", "openvino",
// "original" or "tensorrt"; with the extension "h5", "ot", "pb", "onnx", "tflite", "msgpack",
// "mlmodel" or "onnx_data"; or ending in "/model.mlpackage" (all in ASCII lower case).
bool is_other_format_file(std::string_view path);

}  // namespace nuvex::core::hub
