/*
 * Creates the folder that installs write into and hands a filesystem failure back as a value
 * instead of an exception.
 */
#include "nuvex-video/installs/install_steps.hpp"

#include <system_error>

namespace nuvex::video::installs {

std::expected<void, errors::VideoError> create_tools_folder(const std::filesystem::path& tools_dir) {
  std::error_code error;
  std::filesystem::create_directories(tools_dir, error);
  // A folder that already exists leaves the code clear, so repeated installs pass.
  if (error) return std::unexpected(errors::VideoError(errors::VideoError::Io{error}));
  return {};
}

}  // namespace nuvex::video::installs
