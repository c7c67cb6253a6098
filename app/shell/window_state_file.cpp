/*
 * Keeps the saved window states as one JSON object on disk, keyed by window kind. Every lookup and
 * every save reads and parses the file again, so no copy in memory can go stale. A save puts one
 * entry into what it has just read and writes the whole object back, which preserves the other
 * kinds' entries. Both run under the same mutex, since two overlapping saves could each write back
 * a file without the other's entry.
 */
#include "app/shell/window_state_file.hpp"

#include <fstream>
#include <limits>
#include <sstream>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/folders.hpp"

namespace nuvex::app::shell {

namespace {

constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

std::optional<std::int32_t> whole_i32(const json::Value* value) {
  if (!value) return std::nullopt;
  if (const auto* u = value->as_u64()) {
    // 2147483647 is the largest value taken; 2147483648 gives none instead of wrapping round to a
    // negative place.
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(*u);
  }
  if (const auto* i = value->as_i64()) {
    if (*i < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return static_cast<std::int32_t>(*i);
  }
  return std::nullopt;  // a fraction, or not a number
}

std::optional<std::uint32_t> whole_size(const json::Value* value) {
  if (!value) return std::nullopt;
  const auto* u = value->as_u64();
  // Zero is refused as well as numbers that do not fit, so a state read from the file has a real
  // width and height.
  if (!u || *u == 0 || *u > kMaxSize) return std::nullopt;
  return static_cast<std::uint32_t>(*u);
}

bool flag(const json::Value& entry, std::string_view key) {
  const json::Value* value = entry.find(key);
  return value && value->as_bool() && *value->as_bool();
}

json::Value entry_value(const host::SavedWindowState& state) {
  json::Object entry;
  entry["x"] = json::Value(state.x);
  entry["y"] = json::Value(state.y);
  entry["width"] = json::Value(state.width);
  entry["height"] = json::Value(state.height);
  entry["maximized"] = json::Value(state.maximized);
  entry["fullscreen"] = json::Value(state.fullscreen);
  return json::Value(std::move(entry));
}

}  // namespace

std::filesystem::path window_state_path(const platform::Environment& env) {
  return platform::config_home(env) / "Vandu" / kWindowStateFileName;
}

std::optional<host::SavedWindowState> saved_state_entry(const json::Value& file, std::string_view kind) {
  const json::Value* entry = file.find(kind);
  if (!entry || !entry->is_object()) return std::nullopt;
  auto x = whole_i32(entry->find("x"));
  auto y = whole_i32(entry->find("y"));
  auto width = whole_size(entry->find("width"));
  auto height = whole_size(entry->find("height"));
  // One bad number drops the whole entry, so a window is not given half of a geometry.
  if (!x || !y || !width || !height) return std::nullopt;
  return host::SavedWindowState{*x, *y, *width, *height, flag(*entry, "maximized"), flag(*entry, "fullscreen")};
}

json::Value WindowStateFile::read() const {
  std::ifstream in(path_, std::ios::binary);
  // A file that cannot be opened, as before the first save, reads as an empty object, which lets
  // `save` use the same path for its first entry.
  if (!in) return json::Value(json::Object{});
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = json::parse(text.str());
  // `save` relies on getting an object here. After malformed text it starts from an empty one, and
  // its write then replaces the old content.
  if (!parsed || !parsed->is_object()) return json::Value(json::Object{});
  return std::move(*parsed);
}

std::optional<host::SavedWindowState> WindowStateFile::saved(std::string_view kind) {
  std::lock_guard lock(mutex_);
  return saved_state_entry(read(), kind);
}

std::expected<void, std::string> WindowStateFile::save(std::string_view kind, const host::SavedWindowState& state) {
  std::lock_guard lock(mutex_);
  json::Value file = read();
  (*file.as_object())[std::string(kind)] = entry_value(state);
  // The folder may not exist at the first save. A folder that is already there is no error, and a
  // real failure returns before anything is written.
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) return std::unexpected("cannot make " + path_.parent_path().string() + ": " + ec.message());
  // The mode is octal: read and write for the owner, nothing for others.
  auto written = platform::write_file_atomic(path_, json::to_text(file), 0600);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace nuvex::app::shell
