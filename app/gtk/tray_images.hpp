#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/host/tray_icon.hpp"

// The tray's four 32 × 32 images, drawn here (a box outline, dark for light panels and white for
// dark ones; the active forms with a blue badge holding a white down-arrow), written as PNG files
// to one folder for the panel to read.
namespace nuvex::app::gtk {

// The image's name in the folder, without ".png".
std::string tray_image_name(host::TrayImage image);

// Draws the four images into `folder` (made 0700 when missing); the step and the file on failure.
std::expected<void, std::string> write_tray_images(const std::filesystem::path& folder);

}  // namespace nuvex::app::gtk
