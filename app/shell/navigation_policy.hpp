#pragma once

#include <string_view>

namespace nuvex::app::shell {

// How a navigation of a page's frame came about.
enum class NavigationCause {
  LinkClick,  // the user followed a link
  NewWindow,  // the page asked for a new window (a link with a target, window.open)
  Other,      // script, form, redirect, reload, history
};

enum class NavigationVerdict {
  Load,          // the pages' own address: the frame loads it
  HandToOpener,  // a web address the user followed: the system's browser opens it
  Deny,          // everything else
};

// Frames load only vandu://app/ addresses (never in a new window: the back end opens windows);
// http and https links the user follows, in place or in a new window, go to the browser; nothing
// else goes anywhere.
NavigationVerdict navigation_verdict(std::string_view address, NavigationCause cause);

}  // namespace nuvex::app::shell
