/*
 * Draws the tray icon's variants with cairo and saves each as a PNG. light_panel and active split
 * the image value into two independent choices, ink and badge, and both the drawing and the file
 * name are derived from them. The indicator asks for its icons through the same tray_image_name,
 * so a change there moves the files and the lookups together.
 */
#include "app/gtk/tray_images.hpp"

#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <system_error>

namespace nuvex::app::gtk {
namespace {

// In pixels. The coordinates below are written for this size and do not scale with it.
constexpr int kSize = 32;

struct Colour {
  double r, g, b;
};

constexpr Colour kDarkInk{0.09, 0.09, 0.10};
constexpr Colour kWhiteInk{1.0, 1.0, 1.0};
constexpr Colour kBadge{0.18, 0.47, 0.96};

void draw_box(cairo_t* cr, Colour ink) {
  cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The box: a front, a lid seen from above, and the lid's seam.
  cairo_move_to(cr, 5, 11);
  cairo_line_to(cr, 16, 6);
  cairo_line_to(cr, 27, 11);
  cairo_line_to(cr, 27, 23);
  cairo_line_to(cr, 16, 28);
  cairo_line_to(cr, 5, 23);
  cairo_close_path(cr);
  cairo_stroke(cr);
  // The second path: the lid's front edges run from the left corner to (16, 16) and up to the
  // right one, then the upright edge drops to the bottom.
  cairo_move_to(cr, 5, 11);
  cairo_line_to(cr, 16, 16);
  cairo_line_to(cr, 27, 11);
  cairo_move_to(cr, 16, 16);
  cairo_line_to(cr, 16, 28);
  cairo_stroke(cr);
}

void draw_badge(cairo_t* cr) {
  // The circle reaches 24 + 7.5 = 31.5, just inside the 32-pixel image, and covers the box's lower
  // right corner.
  const double cx = 24, cy = 24, radius = 7.5;
  cairo_set_source_rgb(cr, kBadge.r, kBadge.g, kBadge.b);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The shaft runs from y 20 to 27.5; the two strokes of the head start at 24.5 and meet at 27.7.
  cairo_move_to(cr, cx, cy - 4);
  cairo_line_to(cr, cx, cy + 3.5);
  cairo_move_to(cr, cx - 3.2, cy + 0.5);
  cairo_line_to(cr, cx, cy + 3.7);
  cairo_line_to(cr, cx + 3.2, cy + 0.5);
  cairo_stroke(cr);
}

bool light_panel(host::TrayImage image) {
  return image == host::TrayImage::IdleForLightPanel || image == host::TrayImage::ActiveForLightPanel;
}

bool active(host::TrayImage image) {
  return image == host::TrayImage::ActiveForLightPanel || image == host::TrayImage::ActiveForDarkPanel;
}

}  // namespace

// The suffix names the ink, not the panel: ActiveForLightPanel gives "vandu-tray-active-dark".
std::string tray_image_name(host::TrayImage image) {
  return std::string("vandu-tray-") + (active(image) ? "active" : "idle") + (light_panel(image) ? "-dark" : "-white");
}

std::expected<void, std::string> write_tray_images(const std::filesystem::path& folder) {
  // A folder that already exists is no error here.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("create " + folder.string() + ": " + ec.message());
  ::chmod(folder.c_str(), 0700);
  for (const auto image : {host::TrayImage::IdleForLightPanel, host::TrayImage::ActiveForLightPanel,
                           host::TrayImage::IdleForDarkPanel, host::TrayImage::ActiveForDarkPanel}) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    draw_box(cr, light_panel(image) ? kDarkInk : kWhiteInk);
    if (active(image)) draw_badge(cr);
    cairo_destroy(cr);
    const auto file = folder / (tray_image_name(image) + ".png");
    // A surface that could not be made is an error object: drawing on it does nothing, and its
    // status comes out of this call.
    const cairo_status_t written = cairo_surface_write_to_png(surface, file.c_str());
    // Freed before the check, so the early return has nothing left to release.
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
      return std::unexpected("write " + file.string() + ": " + cairo_status_to_string(written));
    }
  }
  return {};
}

}  // namespace nuvex::app::gtk
