#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The saved place and size of windows, one entry per window kind, across restarts.
namespace nuvex::app::host {

// A window's saved state: outer position and inner size in physical pixels.
struct SavedWindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const SavedWindowState&) const = default;
};

class WindowStateStore {
 public:
  virtual ~WindowStateStore() = default;
  // The entry of `kind` as it is stored now (read afresh each time); none when there is none or
  // it is not a whole entry (a size of 0, a fraction, a position beyond 32 bits).
  virtual std::optional<SavedWindowState> saved(std::string_view kind) = 0;
  // Replaces the entry of `kind`; the failure's text when it could not be written.
  virtual std::expected<void, std::string> save(std::string_view kind, const SavedWindowState& state) = 0;
};

}  // namespace nuvex::app::host
