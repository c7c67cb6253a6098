#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/host/window_host.hpp"

// Window kinds, labels and routes. A window of a kind with an id is labelled "kind-id" and routed
// "/kind/id"; one without an id is labelled "kind" and routed "/kind". The kind decides the look.
namespace nuvex::app::shell {

// The look of a kind: its row of the kind table (window_kind_table.hpp), or the look of other
// kinds ("VANDU", 720 x 560, at least 420 x 240, resizable) for a kind not in it (an exact,
// case-sensitive match) and for "main", whose window is built from its own shape.
const host::WindowLook& window_kind_look(std::string_view kind);

// The kinds the table marks floating ("mini", "dropzone" and "pulse"): no focus, no taskbar
// button, placed in the corner.
bool is_floating_kind(std::string_view kind);

// The text "invalid window label" unless `part` (a kind or an id) is made only of ASCII letters,
// digits and "-"; a kind must not be empty, an id may be.
std::expected<void, std::string> check_window_kind(std::string_view kind);
std::expected<void, std::string> check_window_id(std::string_view id);
inline constexpr std::string_view kInvalidWindowLabel = "invalid window label";

// "kind", or "kind-id" when an id is given (also an empty one).
std::string window_label(std::string_view kind, std::optional<std::string_view> id);
// "/kind", or "/kind/id" when an id is given.
std::string window_route(std::string_view kind, std::optional<std::string_view> id);

// The kind of a label: the part before the first "-" when it is a kind whose label takes an id
// ("batch", "video", "model", "tools", "addurl", "details", "capture", "torrent", "complete",
// "progress"); else the whole label ("pulse-x" stays "pulse-x").
std::string_view window_label_kind(std::string_view label);

// The script that runs before the page's own: a page loaded without a hash gets the route as its
// hash. The route is written as a JSON string literal, so no text of it can end the script's.
std::string route_script(std::string_view route);

// Each byte of `text` as two lowercase hexadecimal digits (torrent, model and tools ids).
std::string hex_text(std::string_view text);

}  // namespace nuvex::app::shell
