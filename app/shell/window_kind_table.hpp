#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The window kinds, one row each: the look a window of the kind is built with, whether it floats,
// whether the window state keeps it, whether its label takes an id, and what its route carries
// after the kind. The shell reads the rows through window_kind.hpp and window_kinds.hpp; the
// pages' route and view tables are checked against the rows generated into
// app/ui/shell/records/tables.ts (`vandu-records tables`).
namespace nuvex::app::shell {

// What follows the kind in a window's route ("/kind/..."), as the pages read it.
enum class RouteArgument : std::uint8_t {
  none,             // "/kind"; anything after it is not read
  id,               // "/kind/ID"; without an id the route shows the main window
  source,           // "/kind/HEX": a source text as the hex of its bytes; without one, the main window
  source_or_empty,  // "/kind/HEX" or "/kind" (an empty source)
  tools_request,    // "/kind/TAB/HEX": the tools' tab and the hex of a JSON request
};

// The pages' names of the route arguments ("sourceOrEmpty"), in the enumeration's order.
inline constexpr std::array<std::string_view, 5> kRouteArgumentNames = {"none", "id", "source", "sourceOrEmpty",
                                                                        "toolsRequest"};
constexpr std::string_view route_argument_name(RouteArgument a) {
  return kRouteArgumentNames[static_cast<std::size_t>(a)];
}

struct WindowKindRow {
  std::string_view kind;
  std::string_view title;
  double width = 0;
  double height = 0;
  double min_width = 0;  // 0: no minimum
  double min_height = 0;
  bool resizable = true;
  bool keep_above = false;
  bool floating = false;  // no focus, no taskbar button, placed in a corner
  bool drop_keep_above_on_focus = false;
  bool takes_file_drops = false;  // files dragged onto its view reach its page (the file-drop event)
  bool tracked = false;   // the window state keeps its size, place, maximized and full-screen state
  bool takes_id = false;  // labelled "kind-id" ("kind" without an id)
  RouteArgument route = RouteArgument::none;
};

// The main window: "VANDU", 1200 x 760, built from its own shape (main_window_shape).
inline constexpr WindowKindRow kMainWindowKind{
    .kind = "main", .title = "VANDU", .width = 1200, .height = 760, .tracked = true};

// Every kind, the main window's first.
inline constexpr std::array<WindowKindRow, 14> kWindowKinds = {{
    kMainWindowKind,
    {.kind = "mini", .title = "VANDU Mini", .width = 360, .height = 220, .min_width = 360, .min_height = 220,
     .resizable = false, .keep_above = true, .floating = true},
    {.kind = "dropzone", .title = "VANDU Drop Zone", .width = 112, .height = 112, .min_width = 112, .min_height = 112,
     .resizable = false, .keep_above = true, .floating = true},
    {.kind = "pulse", .title = "VANDU Pulse", .width = 440, .height = 110, .min_width = 420, .min_height = 110,
     .resizable = false, .keep_above = true, .floating = true},
    {.kind = "addurl", .title = "Add URL", .width = 600, .height = 300, .min_width = 420, .min_height = 240,
     .resizable = false, .keep_above = true, .drop_keep_above_on_focus = true, .tracked = true, .takes_id = true},
    {.kind = "capture", .title = "Download File", .width = 600, .height = 440, .min_width = 420, .min_height = 240,
     .resizable = false, .keep_above = true, .tracked = true, .takes_id = true, .route = RouteArgument::id},
    {.kind = "complete", .title = "Download Complete", .width = 500, .height = 300, .min_width = 420,
     .min_height = 240, .resizable = false, .keep_above = true, .tracked = true, .takes_id = true,
     .route = RouteArgument::id},
    {.kind = "torrent", .title = "Add Torrent", .width = 680, .height = 600, .min_width = 420, .min_height = 240,
     .keep_above = true, .tracked = true, .takes_id = true, .route = RouteArgument::source},
    {.kind = "batch", .title = "Download Links", .width = 820, .height = 600, .min_width = 420, .min_height = 240,
     .keep_above = true, .drop_keep_above_on_focus = true, .tracked = true, .takes_id = true,
     .route = RouteArgument::id},
    {.kind = "video", .title = "Download Video", .width = 680, .height = 640, .min_width = 420, .min_height = 240,
     .keep_above = true, .tracked = true, .takes_id = true, .route = RouteArgument::id},
    {.kind = "model", .title = "Download Model", .width = 760, .height = 680, .min_width = 600, .min_height = 520,
     .tracked = true, .takes_id = true, .route = RouteArgument::source_or_empty},
    {.kind = "tools", .title = "Tools", .width = 640, .height = 600, .min_width = 560, .min_height = 540,
     .takes_file_drops = true, .tracked = true, .takes_id = true, .route = RouteArgument::tools_request},
    {.kind = "details", .title = "Download Details", .width = 760, .height = 600, .min_width = 640,
     .min_height = 480, .tracked = true, .takes_id = true, .route = RouteArgument::id},
    {.kind = "progress", .title = "Downloading", .width = 700, .height = 420, .min_width = 640, .min_height = 340,
     .tracked = true, .takes_id = true, .route = RouteArgument::id},
}};

// The look of a kind not in the table: "VANDU", 720 x 560, at least 420 x 240, resizable.
inline constexpr WindowKindRow kOtherWindowKind{
    .kind = "", .title = "VANDU", .width = 720, .height = 560, .min_width = 420, .min_height = 240};

// The row of a kind (an exact, case-sensitive match); none for a kind not in the table.
constexpr const WindowKindRow* find_window_kind(std::string_view kind) {
  for (const WindowKindRow& row : kWindowKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace nuvex::app::shell
