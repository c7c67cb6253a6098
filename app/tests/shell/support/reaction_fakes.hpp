/*
 * Replaces the shell core, the window opener and the notifier with fakes that append to one list,
 * so a test can check the order of calls across all three. Answers come from public fields that
 * the test sets beforehand, such as the settings, the running job count or the kinds that fail to
 * open. The fakes hold the list by reference, so it must outlive them. Plain queries write no
 * line, which keeps the list to actions alone.
 */
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/host/notifier.hpp"
#include "app/shell/reaction_windows.hpp"
#include "app/shell/shell_core.hpp"

// Fakes of what the event reactions and the launch hand-off act on; every call is written to one
// shared list as a line ("open capture-c1", "add_url manual https://...").
namespace nuvex::app::shell::testing {

using Calls = std::vector<std::string>;

class FakeShellCore final : public ShellCore {
 public:
  explicit FakeShellCore(Calls& calls) : calls_(calls) {}
  core::settings::Settings settings() const override { return settings_value; }
  std::size_t running_job_count() const override { return running; }
  // The source is written as a word so that a test can tell the two apart: manual gives "add_url
  // manual <url>", and any other source is written as clipboard.
  void add_url(std::string url, core::capture::CaptureSource source) override {
    calls_.push_back(std::string("add_url ") + (source == core::capture::CaptureSource::manual ? "manual " : "clipboard ") +
                     url);
  }
  std::expected<std::vector<core::store::DownloadItem>, std::string> add_copied_links(
      const std::vector<std::string>& urls) override {
    // Only the number of links is written, so two links give "add_copied_links 2".
    calls_.push_back("add_copied_links " + std::to_string(urls.size()));
    return copied;
  }
  std::expected<std::string, std::string> confirm_capture_silently(std::string_view id) override {
    calls_.push_back("confirm_silently " + std::string(id));
    return silent;
  }
  void open_batch(std::string title, const std::vector<std::string>& urls) override {
    calls_.push_back("open_batch " + title + " " + std::to_string(urls.size()));
  }

  core::settings::Settings settings_value;
  std::size_t running = 0;
  // Left untouched, this is a success that holds an empty list, because a default-made expected
  // holds a value. Assign std::unexpected to make the call fail.
  std::expected<std::vector<core::store::DownloadItem>, std::string> copied;
  std::expected<std::string, std::string> silent = std::string("file.bin");

 private:
  Calls& calls_;
};

class FakeWindows final : public ReactionWindows {
 public:
  explicit FakeWindows(Calls& calls) : calls_(calls) {}
  std::expected<void, std::string> open_kind_window(std::string_view kind, std::optional<std::string_view> id) override {
    std::string label = id ? std::string(kind) + "-" + std::string(*id) : std::string(kind);
    // The attempt is written before the failure check, so a refused window still leaves its "open"
    // line but never enters the set of open labels.
    calls_.push_back("open " + label);
    if (failing_kinds.contains(std::string(kind))) return std::unexpected(std::string("no display"));
    open.insert(label);
    return {};
  }
  void ensure_pulse() override {
    calls_.push_back("ensure_pulse");
    open.insert("pulse");
  }
  void show_main_window() override { calls_.push_back("show_main"); }
  std::size_t count_kind_windows(std::string_view kind) override {
    // The dash belongs to the prefix, so "progress-a" counts for "progress" while a window
    // labelled plainly "progress" does not.
    const std::string prefix = std::string(kind) + "-";
    return std::ranges::count_if(open, [&](const std::string& label) { return label.starts_with(prefix); });
  }
  // A window is showing once its page showed it (`shown`), never merely because it was opened.
  bool window_showing(std::string_view label) override {
    return open.contains(std::string(label)) && shown.contains(std::string(label));
  }
  void close_progress_window(std::string_view item_id) override {
    calls_.push_back("close progress-" + std::string(item_id));
    // Only the open set loses the label; an entry in `shown` stays, and the window stops counting
    // as showing because both sets are needed.
    open.erase("progress-" + std::string(item_id));
  }
  bool is_main_window_visible() override { return main_visible; }
  std::optional<bool> is_main_window_minimized() override { return main_minimized; }
  bool any_window_focused() override { return focused; }

  std::set<std::string> open;
  std::set<std::string> shown;
  std::set<std::string> failing_kinds;
  bool main_visible = false;
  // The optional has three states: minimized, not minimized, and nullopt for a host that gives no
  // answer.
  std::optional<bool> main_minimized = false;
  bool focused = false;

 private:
  Calls& calls_;
};

class FakeNotifier final : public host::Notifier {
 public:
  explicit FakeNotifier(Calls& calls) : calls_(calls) {}
  void notify(std::string title, std::string body) override { calls_.push_back("notify " + title + "|" + body); }

 private:
  Calls& calls_;
};

}  // namespace nuvex::app::shell::testing
