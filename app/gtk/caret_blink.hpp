#pragma once

#include <optional>

// The text caret of the pages. WebKit takes the caret's blinking from the program's GtkSettings
// (`gtk-cursor-blink`, `gtk-cursor-blink-time`) and hands it to its web processes; unlike GTK's
// own fields, which stop after `gtk-cursor-blink-timeout` seconds without input, it blinks a
// focused field's caret for as long as the field keeps the focus, and where the views draw in
// software each blink repaints the field. With blinking switched off it does not rest either: it
// asks for a new frame at every display refresh to keep the caret shown.
namespace nuvex::app::gtk {

struct CaretBlink {
  bool blink = true;
  int time_ms = 1200;  // one cycle, on and off
};

// The cycle that keeps a caret steady: it stays shown for half of it, more than four days, and
// GTK's fields, which multiply the time by up to three, still get a valid interval.
inline constexpr int kSteadyCaretCycleMs = 715'827'882;  // G_MAXINT / 3

// What the views are to be given instead of the desktop's setting, or nothing to keep it: a
// steady caret (blinking at the steady cycle) where they draw in software, or where the desktop
// asks for no blinking.
std::optional<CaretBlink> caret_blink_for_views(bool draw_in_software, CaretBlink desktop);

// Reads the desktop's setting from the default GtkSettings and writes what
// `caret_blink_for_views` gives, before the first web view is made. Main thread only.
void settle_caret_blink(bool draw_in_software);

}  // namespace nuvex::app::gtk
