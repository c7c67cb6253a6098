#include "app/shell/window_kind.hpp"

#include <algorithm>
#include <array>

#include "app/shell/window_kind_table.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::app::shell {

namespace {

host::WindowLook look_of_row(const WindowKindRow& row) {
  return host::WindowLook{std::string(row.title), {row.width, row.height}, {row.min_width, row.min_height},
                          row.resizable, row.keep_above, row.floating, row.drop_keep_above_on_focus,
                          row.takes_file_drops};
}

bool label_text(std::string_view part) {
  return std::ranges::all_of(part, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

const host::WindowLook& window_kind_look(std::string_view kind) {
  static const auto looks = [] {
    std::array<host::WindowLook, kWindowKinds.size()> all;
    std::ranges::transform(kWindowKinds, all.begin(), look_of_row);
    return all;
  }();
  static const host::WindowLook other = look_of_row(kOtherWindowKind);
  const WindowKindRow* row = find_window_kind(kind);
  // The main window is built from its own shape; a main window opened by kind gets the look of
  // a kind not in the table.
  if (!row || row->kind == kMainWindowKind.kind) return other;
  return looks[static_cast<std::size_t>(row - kWindowKinds.data())];
}

bool is_floating_kind(std::string_view kind) {
  const WindowKindRow* row = find_window_kind(kind);
  return row && row->floating;
}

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
  auto dash = label.find('-');
  if (dash == std::string_view::npos) return label;
  auto head = label.substr(0, dash);
  const WindowKindRow* row = find_window_kind(head);
  return row && row->takes_id ? head : label;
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
