#pragma once

#include "nuvex-core/settings/appearance.hpp"

// The windows' light or dark look on GTK: dark and light set the toolkit's dark-theme wish (the
// pages follow it through their colour-scheme query); system gives the desktop's own wish back.
// Rounded corners and a backdrop material have no form here: `material` changes nothing.
namespace nuvex::app::gtk {

// Main thread.
void apply_window_theme(bool material, core::settings::Theme theme);

}  // namespace nuvex::app::gtk
