#pragma once

#include <filesystem>
#include <mutex>

#include "app/host/window_state_store.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/environment.hpp"

// The saved window state in ".window-state.json": one object per window kind with "x", "y",
// "width", "height", "maximized" and "fullscreen". An unreadable or malformed file counts as
// empty; every save replaces the whole file through a temporary sibling renamed into place.
namespace nuvex::app::shell {

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

// $XDG_CONFIG_HOME/Vandu/.window-state.json (config_home's rule).
std::filesystem::path window_state_path(const platform::Environment& env);

// The entry of one kind read from a parsed file: none unless it is an object whose "width" and
// "height" are whole numbers in 1 .. 2^32-1 and whose "x" and "y" are whole numbers in the signed
// 32-bit range; a missing or non-boolean "maximized"/"fullscreen" counts as false.
std::optional<host::SavedWindowState> saved_state_entry(const json::Value& file, std::string_view kind);

class WindowStateFile final : public host::WindowStateStore {
 public:
  explicit WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }
  std::optional<host::SavedWindowState> saved(std::string_view kind) override;
  std::expected<void, std::string> save(std::string_view kind, const host::SavedWindowState& state) override;

 private:
  json::Value read() const;

  std::filesystem::path path_;
  std::mutex mutex_;  // "window state file lock": one read-change-write at a time
};

}  // namespace nuvex::app::shell
