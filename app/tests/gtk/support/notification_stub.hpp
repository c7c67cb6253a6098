#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "support/main_loop.hpp"

namespace nuvex::app::gtk::testing {

// The stand-in notification server, on this test's session bus; its output lines as they come.
class NotificationStub {
 public:
  explicit NotificationStub(bool silent) {
    GError* error = nullptr;
    const char* argv[] = {VANDU_NOTIFICATION_STUB, silent ? "--silent" : nullptr, nullptr};
    process_ = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    EXPECT_NE(process_, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
    if (!process_) return;
    lines_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    read_next();
  }
  ~NotificationStub() {
    stop();
    if (lines_) g_object_unref(lines_);
  }
  // Ends it; a call waiting on it then fails at once.
  void stop() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
    process_ = nullptr;
  }
  // The lines that came so far, without waiting (the loop's pending events are handled first).
  std::deque<std::string> lines_so_far() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return std::exchange(queue_, {});
  }
  // The next line, within 60 s; none when it did not come.
  std::optional<std::string> next_line() {
    if (!spin_until([&] { return !queue_.empty() || ended_; })) return std::nullopt;
    if (queue_.empty()) return std::nullopt;
    std::string line = queue_.front();
    queue_.pop_front();
    return line;
  }

 private:
  void read_next() {
    g_data_input_stream_read_line_async(lines_, G_PRIORITY_DEFAULT, nullptr, on_line, this);
  }
  static void on_line(GObject* source, GAsyncResult* result, gpointer data) {
    gsize length = 0;
    char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
    auto* self = static_cast<NotificationStub*>(data);
    if (!line) {
      self->ended_ = true;
      return;
    }
    self->queue_.emplace_back(line, length);
    g_free(line);
    self->read_next();
  }

  GSubprocess* process_ = nullptr;
  GDataInputStream* lines_ = nullptr;
  std::deque<std::string> queue_;
  bool ended_ = false;
};

}  // namespace nuvex::app::gtk::testing
