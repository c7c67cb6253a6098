/*
 * Writes chosen caret values into the process's default GtkSettings, lets `settle_caret_blink` act
 * on them and reads the result back. Each test first writes what the desktop is supposed to want,
 * so the outcome does not depend on the machine's own settings.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "app/gtk/caret_blink.hpp"

// What the web views are given for the caret: WebKit reads the program's default GtkSettings and
// passes `gtk-cursor-blink` and `gtk-cursor-blink-time` on to its web processes.
namespace nuvex::app::gtk {
namespace {

// The field types match the GObject properties, since g_object_get writes straight through their
// addresses.
struct Blink {
  gboolean blink = TRUE;
  gint time_ms = 0;
};

Blink read_settings() {
  Blink read;
  g_object_get(gtk_settings_get_default(), "gtk-cursor-blink", &read.blink, "gtk-cursor-blink-time", &read.time_ms, nullptr);
  return read;
}

void write_settings(Blink blink) {
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", blink.blink, "gtk-cursor-blink-time", blink.time_ms, nullptr);
}

// The settings object is shared by the whole process, so the values found at the start are put
// back after each test.
class CaretBlinkSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    kept_ = read_settings();
  }
  void TearDown() override { write_settings(kept_); }
  Blink kept_;
};

TEST_F(CaretBlinkSettings, ViewsDrawnInSoftwareAreGivenASteadyCaret) {
  write_settings({TRUE, 1200});
  settle_caret_blink(true);
  Blink given = read_settings();
  EXPECT_TRUE(given.blink) << "blinking off would make WebKit draw a frame at every refresh";
  EXPECT_EQ(given.time_ms, kSteadyCaretCycleMs);
}

TEST_F(CaretBlinkSettings, HardwareDrawingKeepsTheDesktopsBlink) {
  // 900 differs from the 1200 of the other tests, so a fixed replacement value would be noticed.
  write_settings({TRUE, 900});
  settle_caret_blink(false);
  Blink given = read_settings();
  EXPECT_TRUE(given.blink);
  EXPECT_EQ(given.time_ms, 900);
}

TEST_F(CaretBlinkSettings, ADesktopThatWantsNoBlinkGetsTheSteadyCycleInstead) {
  write_settings({FALSE, 1200});
  settle_caret_blink(false);
  Blink given = read_settings();
  EXPECT_TRUE(given.blink);
  EXPECT_EQ(given.time_ms, kSteadyCaretCycleMs);
}

}  // namespace
}  // namespace nuvex::app::gtk
