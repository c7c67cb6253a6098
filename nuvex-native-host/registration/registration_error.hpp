#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace nuvex::native_host::registration {

// A file, folder or link that could not be made or changed while registering: the manifest
// folder, a manifest, a browser's manifest folder or its link.
struct RegistrationError {
  std::filesystem::path path;
  std::error_code code;

  // "<path>: Not a directory (os error 20)"
  std::string message() const;
};

// The system's text of an error with its number: "Not a directory (os error 20)".
std::string os_error_text(const std::error_code& code);

}  // namespace nuvex::native_host::registration
