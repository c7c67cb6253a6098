#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Files dragged from other programs onto a window's web view, handed to its page as window
// events. Main thread only.
namespace nuvex::app::gtk {

// The window event a page that takes file drops listens to. Its payload is {"type": T} with T
// "enter" or "over" while local files are dragged over the view, "leave" when they leave it, and
// {"type": "drop", "paths": [...]} when they are dropped.
inline constexpr std::string_view kFileDropEvent = "file-drop";

// The local paths of a `text/uri-list` (lines ending in CRLF or LF; blank lines and comment lines
// starting with '#' skipped), in order. A URI that is not a file URI, names another host (only no
// host, "localhost" and this machine's name are local), does not decode (GLib's rules: no escaped
// NUL or '/') or decodes to a path that is not UTF-8 is left out.
std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list);

// The payload of a file-drop event.
std::string file_drop_payload(std::string_view type, const std::vector<std::string>& paths = {});

// Makes `view` take drags that offer `text/uri-list` with at least one local file: they may be
// copied onto it, and each step goes to `send` as a file-drop payload. A uri-list without local
// files is refused; every other drag (text, images) is left to WebKit. Lasts as long as the view.
void take_file_drops(WebKitWebView* view, std::function<void(const std::string& payload)> send);

}  // namespace nuvex::app::gtk
