#include "app/shell/window_kind.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::app::shell {

namespace {

struct KindRow {
  std::string_view kind;
  host::WindowLook look;
};

host::WindowLook look(std::string_view title, double w, double h, double min_w, double min_h, bool resizable,
                      bool above, bool floating = false, bool drop_above = false) {
  return host::WindowLook{std::string(title), {w, h}, {min_w, min_h}, resizable, above, floating, drop_above};
}

const std::array<KindRow, 14>& kind_table() {
  static const std::array<KindRow, 14> table = {{
      {"mini", look("VANDU Mini", 360, 220, 360, 220, false, true, true)},
      {"dropzone", look("VANDU Drop Zone", 112, 112, 112, 112, false, true, true)},
      {"pulse", look("VANDU Pulse", 440, 110, 420, 110, false, true, true)},
      {"addurl", look("Add URL", 600, 300, 420, 240, false, true, false, true)},
      {"capture", look("Download File", 600, 440, 420, 240, false, true)},
      {"complete", look("Download Complete", 500, 300, 420, 240, false, true)},
      {"torrent", look("Add Torrent", 680, 600, 420, 240, true, true)},
      {"batch", look("Download Links", 820, 600, 420, 240, true, true, false, true)},
      {"video", look("Download Video", 680, 640, 420, 240, true, true)},
      {"model", look("Download Model", 760, 680, 600, 520, true, false)},
      {"tools", look("Tools", 640, 600, 560, 540, true, false)},
      {"details", look("Download Details", 760, 600, 640, 480, true, false)},
      {"progress", look("Downloading", 700, 420, 640, 340, true, false)},
      {"", look("VANDU", 720, 560, 420, 240, true, false)},  // any other kind
  }};
  return table;
}

bool label_text(std::string_view part) {
  return std::ranges::all_of(part, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

const host::WindowLook& window_kind_look(std::string_view kind) {
  const auto& table = kind_table();
  auto found = std::ranges::find_if(table.begin(), table.end() - 1, [&](const KindRow& row) { return row.kind == kind; });
  return found->look;
}

bool is_floating_kind(std::string_view kind) { return kind == "mini" || kind == "dropzone" || kind == "pulse"; }

std::expected<void, std::string> check_window_kind(std::string_view kind) {
  if (kind.empty() || !label_text(kind)) return std::unexpected(std::string(kInvalidWindowLabel));
  return {};
}

std::expected<void, std::string> check_window_id(std::string_view id) {
  if (!label_text(id)) return std::unexpected(std::string(kInvalidWindowLabel));
  return {};
}

std::string window_label(std::string_view kind, std::optional<std::string_view> id) {
  std::string label(kind);
  if (id) label.append("-").append(*id);
  return label;
}

std::string window_route(std::string_view kind, std::optional<std::string_view> id) {
  std::string route = "/";
  route.append(kind);
  if (id) route.append("/").append(*id);
  return route;
}

std::string_view window_label_kind(std::string_view label) {
  static constexpr std::array<std::string_view, 10> kWithIds = {"batch",   "video",   "model",   "tools",    "addurl",
                                                                "details", "capture", "torrent", "complete", "progress"};
  auto dash = label.find('-');
  if (dash == std::string_view::npos) return label;
  auto head = label.substr(0, dash);
  return std::ranges::find(kWithIds, head) != kWithIds.end() ? head : label;
}

std::string route_script(std::string_view route) {
  // The JSON text of a string is a script string literal as well: no quote or backslash of the
  // route can end it.
  return "if (!location.hash) history.replaceState(null, '', '#' + " + json::to_text(json::Value(route)) + ");";
}

std::string hex_text(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0x0f]);
  }
  return out;
}

}  // namespace nuvex::app::shell
