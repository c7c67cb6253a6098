#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace nuvex::core::manager::placement {

struct MoveFileError {
  std::error_code code;
  std::string message;
  bool operator==(const MoveFileError&) const = default;
};

// Moves a finished file, also to another file system, and never over an existing file: an
// existing target fails with "<target> already exists" and both files stay. Across file systems
// the file is copied beside the target and the source removed: a failed copy ("copy <source> to
// <target>: <cause>") leaves no partial target and the source as it was; a failed removal of the
// source after a good copy ("remove <source>: <cause>") leaves both files.
std::expected<void, MoveFileError> move_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace nuvex::core::manager::placement
