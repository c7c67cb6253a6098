/*
 * Checks the tray's image files pixel by pixel, then builds a tray icon on the session bus with
 * and without a panel watcher. The image test reads back the files just written and samples three
 * points of each. The icon test needs a bus on which nobody owns the watcher name at first; it
 * then takes that name itself and asks the same tray host again.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/tray_images.hpp"
#include "app/gtk/tray_indicator.hpp"
#include "app/tests/gtk/support/main_loop.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The tray on the status-notifier panel of the test's own session bus.
namespace nuvex::app::gtk {
namespace {

using host::TrayImage;
using testing::spin_until;

struct Pixel {
  int r, g, b, a;
};

// Rows may be padded, so the offset uses the rowstride: y rows plus x pixels. Four channels are
// read, so the image must have alpha, which the caller checks first.
Pixel pixel_at(GdkPixbuf* image, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) + x * gdk_pixbuf_get_n_channels(image);
  return {p[0], p[1], p[2], p[3]};
}

TEST(TrayImages, FourImagesOfThirtyTwoPixelsDarkOrWhiteWithTheBlueBadgeWhenActive) {
  auto dir = nuvex::testing::fixtures::TempDir::create("tray").value();
  ASSERT_TRUE(write_tray_images(dir.path() / "icons"));
  // The name says which panel the image is for: a light panel gets dark ink, a dark one white.
  struct Case {
    TrayImage image;
    bool white_ink;
    bool badge;
  } cases[] = {{TrayImage::IdleForLightPanel, false, false},
               {TrayImage::ActiveForLightPanel, false, true},
               {TrayImage::IdleForDarkPanel, true, false},
               {TrayImage::ActiveForDarkPanel, true, true}};
  for (const Case& c : cases) {
    const auto file = dir.path() / "icons" / (tray_image_name(c.image) + ".png");
    SCOPED_TRACE(file.string());
    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(file.c_str(), &error);
    ASSERT_NE(image, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(image), 32);
    EXPECT_EQ(gdk_pixbuf_get_height(image), 32);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
    const Pixel corner = pixel_at(image, 0, 0);
    EXPECT_EQ(corner.a, 0) << "the background is clear";
    const Pixel edge = pixel_at(image, 5, 17);  // on the box's left side
    EXPECT_GT(edge.a, 128);
    // The red channel alone tells white ink from dark; the alpha check before it rules out a clear
    // pixel.
    EXPECT_EQ(edge.r > 128, c.white_ink);
    const Pixel badge = pixel_at(image, 20, 27);  // inside the badge, off its arrow
    // Only an opaque blue passes all three limits: white ink has too much red, a clear pixel too
    // little alpha. The result must equal `badge`, so an idle image with a badge fails too.
    EXPECT_EQ(badge.a > 200 && badge.b > 200 && badge.r < 100, c.badge);
    g_object_unref(image);
  }
}

TEST(IndicatorTray, APanelCountsOnlyWhileAWatcherOwnsItsNameAndTheIconIsBuiltEitherWay) {
  auto dir = nuvex::testing::fixtures::TempDir::create("tray").value();
  gtk_init(nullptr, nullptr);
  GtkHost host{"org.vandu.VanduTrayTest"};
  IndicatorTrayHost trays{host, dir.path() / "tray"};
  // No watcher owns the name yet, and the icon below must still be built in this state.
  EXPECT_FALSE(trays.tray_is_shown_somewhere());

  std::string chosen;
  host::TrayIconSetup setup{.id = "nuvex-tray",
                          .menu = {{host::TrayMenuEntry::Kind::Item, "show", "Open VANDU", false},
                                   {host::TrayMenuEntry::Kind::Separator, "", "", false},
                                   {host::TrayMenuEntry::Kind::Check, "limiter", "Speed limiter", true}},
                          .image = TrayImage::IdleForDarkPanel,
                          .tooltip = "VANDU",
                          .on_menu = [&](std::string_view id) { chosen = id; },
                          .on_activate = [] {}};
  auto icon = trays.build_tray(std::move(setup));
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tray" / "vandu-tray-idle-white.png"));
  (*icon)->set_image(TrayImage::ActiveForDarkPanel);
  (*icon)->set_tooltip("VANDU — idle");
  (*icon)->set_item_text("show", "VANDU öffnen");
  (*icon)->set_checked("limiter", false);
  (*icon)->set_visible(false);
  // Queued after the setters, this task gives main loop work from them a chance to run before
  // `chosen` is checked.
  bool drained = false;
  host.run_on_main([&] { drained = true; });
  ASSERT_TRUE(spin_until([&] { return drained; }));
  EXPECT_EQ(chosen, "") << "setting the check mark is not the user's choice";

  bool owned = false;
  // The callback is the one for the name being acquired, so `owned` turns true only once the bus
  // has granted the name.
  const guint owner = g_bus_own_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr, &owned, nullptr);
  ASSERT_TRUE(spin_until([&] { return owned; }));
  // The same object answered false before, so the answer must follow the bus and not be kept from
  // the first call.
  EXPECT_TRUE(trays.tray_is_shown_somewhere());
  g_bus_unown_name(owner);
}

}  // namespace
}  // namespace nuvex::app::gtk
