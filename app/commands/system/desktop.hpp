#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The desktop services the system and path commands reach through the shell: the clipboard, a
// file dragged out of a window, and the one exit. Called from the command pool's threads, never
// from the main thread; each form moves the work to the thread that owns it.
namespace nuvex::app::commands::system {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Replaces the clipboard's contents with the text; the failure's text.
  virtual std::expected<void, std::string> write_clipboard(const std::string& text) = 0;
  // The clipboard's text; "" when it holds none or cannot be read.
  virtual std::string read_clipboard() = 0;
  // Hands a drag of `file` out of the window `window` to the event loop and returns; the
  // framework's text when the loop cannot take it. What happens then is only logged.
  virtual std::expected<void, std::string> start_drag_out(const std::string& window,
                                                          const std::filesystem::path& file) = 0;
  // Runs the program's one exit; returns once it has asked the loop to end (later calls at once).
  virtual void quit() = 0;
};

// The desktop without a display (the test bridge, tests, tools): a clipboard in memory, drags
// recorded, quitting handed to the given function.
class MemoryDesktop final : public Desktop {
 public:
  struct Drag {
    std::string window;
    std::filesystem::path file;
    friend bool operator==(const Drag&, const Drag&) = default;
  };

  explicit MemoryDesktop(std::function<void()> quit = {}) : quit_(std::move(quit)) {}

  std::expected<void, std::string> write_clipboard(const std::string& text) override {
    std::lock_guard lock(mutex_);
    clipboard_ = text;
    return {};
  }
  std::string read_clipboard() override {
    std::lock_guard lock(mutex_);
    return clipboard_;
  }
  std::expected<void, std::string> start_drag_out(const std::string& window, const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    drags_.push_back({window, file});
    return {};
  }
  void quit() override {
    std::function<void()> quit;
    {
      std::lock_guard lock(mutex_);
      ++quits_;
      quit = quit_;
    }
    if (quit) quit();
  }

  std::vector<Drag> drags() const {
    std::lock_guard lock(mutex_);
    return drags_;
  }
  int quits() const {
    std::lock_guard lock(mutex_);
    return quits_;
  }

 private:
  mutable std::mutex mutex_;  // "memory desktop lock"
  std::string clipboard_;
  std::vector<Drag> drags_;
  int quits_ = 0;
  std::function<void()> quit_;
};

}  // namespace nuvex::app::commands::system
