/*
 * Simulates windows in memory: the host maps labels to windows, and a window turns requests into a
 * text log and edits of one state record, which the queries read. Requests other than closing go
 * through one helper that logs and edits under the window's lock and then tells the observer.
 * Closing takes its own path, which drops the window from the host before "closed" is heard. Host
 * and window have separate mutexes, and observers are called with neither held, so they may call
 * back in.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/host/window_host.hpp"

// The windows of tests and of the test bridge: no display, each window a record of its label,
// kind, route, look, state and the requests it was sent. Queries answer from the state (none once
// the window is gone or `fail_queries` is set); requests change it as a window manager would.
namespace nuvex::app::host {

// What happened to a window, for an observer: "opened", "shown", "hidden", "closed".
using WindowObserver = std::function<void(std::string_view change, const std::string& label, const std::string& route)>;

// `label_`, `build_` and `observer_` stay fixed after construction and are read without the lock;
// `state_`, `requests_` and `gone_` need it.
class RecordingWindow final : public AppWindow, public std::enable_shared_from_this<RecordingWindow> {
 public:
  struct State {
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool focused = false;
    bool keep_above = false;
    LogicalSize size;  // inner size, logical
    PhysicalPosition position;
    std::optional<Monitor> monitor = Monitor{{0, 0, 1920, 1080}, 1.0};
    bool fail_queries = false;  // every query answers none (a window that stopped answering)
    bool refuse_close = false;  // a close request is delivered but the window stays
  };

  explicit RecordingWindow(std::string label, bool visible = false) : label_(std::move(label)) {
    state_.visible = visible;
  }
  // `label_` is declared before `build_`, so it copies the label before `build` is moved from;
  // swapping the two fields would break that. The window starts hidden, and only the look's size
  // and keep-above reach the state.
  RecordingWindow(WindowBuild build, WindowObserver observer)
      : label_(build.label), build_(std::move(build)), observer_(std::move(observer)) {
    state_.size = build_.look.size;
    state_.keep_above = build_.look.keep_above;
  }

  std::string label() const override { return label_; }
  const WindowBuild& build() const { return build_; }

  std::optional<bool> visible() const override { return ask([](const State& s) { return s.visible; }); }
  std::optional<bool> minimized() const override { return ask([](const State& s) { return s.minimized; }); }
  std::optional<bool> maximized() const override { return ask([](const State& s) { return s.maximized; }); }
  std::optional<bool> fullscreen() const override { return ask([](const State& s) { return s.fullscreen; }); }
  std::optional<bool> focused() const override { return ask([](const State& s) { return s.focused; }); }
  // The record has no frame, so outer and inner size are equal, as are the two positions.
  std::optional<PhysicalSize> outer_size() const override { return ask([](const State& s) { return physical(s); }); }
  std::optional<PhysicalSize> inner_size() const override { return ask([](const State& s) { return physical(s); }); }
  std::optional<PhysicalPosition> outer_position() const override {
    return ask([](const State& s) { return s.position; });
  }
  std::optional<PhysicalPosition> inner_position() const override {
    return ask([](const State& s) { return s.position; });
  }
  std::optional<double> scale_factor() const override { return ask([](const State& s) { return scale_of(s); }); }
  // Repeats the checks of `ask` because that helper would wrap the already optional field in a
  // second optional.
  std::optional<Monitor> monitor() const override {
    std::lock_guard lock(mutex_);
    if (gone_ || state_.fail_queries) return std::nullopt;
    return state_.monitor;
  }

  // Showing also ends the minimized state but does not set `focused`. Showing a visible window
  // again is logged but not observed, since its visibility did not change.
  void show() override { change("show", [](State& s) { s.visible = true, s.minimized = false; }, "shown"); }
  void show_without_focus() override {
    change("show_without_focus", [](State& s) { s.visible = true, s.minimized = false; }, "shown");
  }
  void hide() override { change("hide", [](State& s) { s.visible = false, s.focused = false; }, "hidden"); }
  void focus() override {
    // With this look, each focus clears keep-above, so a later `set_keep_above(true)` lasts until
    // the next focus.
    bool drop = build_.look.drop_keep_above_on_focus;
    change("focus", [drop](State& s) {
      s.focused = true;
      if (drop) s.keep_above = false;
    });
  }
  // `visible` stays as it was: a shown window that is minimized still answers true to `visible()`,
  // and no "hidden" is sent.
  void minimize() override { change("minimize", [](State& s) { s.minimized = true, s.focused = false; }); }
  void unminimize() override { change("unminimize", [](State& s) { s.minimized = false; }); }
  void toggle_maximize() override { change("toggle_maximize", [](State& s) { s.maximized = !s.maximized; }); }
  void set_keep_above(bool above) override {
    change(above ? "keep_above on" : "keep_above off", [above](State& s) { s.keep_above = above; });
  }
  void move_to(PhysicalPosition p) override {
    change("move " + std::to_string(p.x) + " " + std::to_string(p.y), [p](State& s) { s.position = p; });
  }
  void resize(LogicalSize size) override {
    change("resize " + number(size.width) + " " + number(size.height), [size](State& s) { s.size = size; });
  }
  void start_dragging() override { change("start_dragging", [](State&) {}); }
  std::expected<void, std::string> request_close() override {
    bool close = false;
    {
      std::lock_guard lock(mutex_);
      if (gone_) return std::unexpected(std::string("the window is gone"));
      requests_.push_back("close request");
      close = !state_.refuse_close;
    }
    // `destroy_now` takes the same non-recursive mutex, so it must wait until the scope above has
    // ended. Passing false keeps "destroy" out of the log, which tells the user's close from a
    // forced one. A refused close still returns success, because the request was delivered.
    if (close) destroy_now(false);
    return {};
  }
  void destroy() override { destroy_now(true); }
  void relabel() override { change("relabel", [](State&) {}); }

  // For the host: called once the window is gone from it.
  void on_gone(std::function<void(const std::string&)> gone) { on_gone_ = std::move(gone); }

  // The requests so far, in order ("show", "focus", "move 10 20", "resize 300 2000", ...).
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Compares whole request texts: "move" does not count "move 10 20".
  std::size_t count(std::string_view request) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::ranges::count(requests_, request));
  }
  // Shows of either kind.
  std::size_t shows() const { return count("show") + count("show_without_focus"); }
  // Answers even when the window is gone or `fail_queries` is set, unlike the queries.
  State state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  // Edits silently, with nothing logged or observed. `edit` runs under the lock, so it must work
  // on the state it is given and not call the window's locking methods.
  void set_state(const std::function<void(State&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(state_);
  }
  bool gone() const {
    std::lock_guard lock(mutex_);
    return gone_;
  }

 private:
  // A window on no monitor converts at scale 1.0.
  static double scale_of(const State& s) { return s.monitor ? s.monitor->scale : 1.0; }
  // Halves round away from zero: a width of 333 at scale 1.5 is 499.5 and gives 500.
  static PhysicalSize physical(const State& s) {
    double scale = scale_of(s);
    return PhysicalSize{static_cast<std::uint32_t>(std::lround(s.size.width * scale)),
                        static_cast<std::uint32_t>(std::lround(s.size.height * scale))};
  }
  // Whole values lose their decimals: 300.0 is logged as "300", but 300.5 as "300.500000".
  static std::string number(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
  }
  template <typename F>
  auto ask(F f) const -> std::optional<decltype(f(std::declval<const State&>()))> {
    std::lock_guard lock(mutex_);
    if (gone_ || state_.fail_queries) return std::nullopt;
    return f(state_);
  }
  // A request to a gone window is dropped without a log entry. The observer hears `observed` only
  // when `f` really changed the visibility, and after the lock is released.
  template <typename F>
  void change(std::string request, F f, std::string_view observed = {}) {
    bool was = false;
    bool now = false;
    {
      std::lock_guard lock(mutex_);
      if (gone_) return;
      requests_.push_back(std::move(request));
      was = state_.visible;
      f(state_);
      now = state_.visible;
    }
    if (observer_ && !observed.empty() && was != now) observer_(observed, label_, build_.route);
  }
  // The first call wins: `gone_` is tested and set under one lock, so repeated or concurrent
  // closes send a single "closed". `on_gone_` runs before the observer, which therefore no longer
  // finds this window in the host. A visible window sends no "hidden" first.
  void destroy_now(bool record) {
    {
      std::lock_guard lock(mutex_);
      if (gone_) return;
      if (record) requests_.push_back("destroy");
      gone_ = true;
      state_.visible = false;
    }
    if (on_gone_) on_gone_(label_);
    if (observer_) observer_("closed", label_, build_.route);
  }

  std::string label_;
  WindowBuild build_;
  WindowObserver observer_;
  std::function<void(const std::string&)> on_gone_;
  mutable std::mutex mutex_;  // "recording window lock"
  State state_;
  std::vector<std::string> requests_;
  bool gone_ = false;
};

class RecordingWindowHost final : public WindowHost {
 public:
  explicit RecordingWindowHost(WindowObserver observer = {}) : observer_(std::move(observer)) {}

  std::shared_ptr<AppWindow> window(std::string_view label) override { return recorded(label); }
  std::vector<std::string> window_labels() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    // The map is sorted, so labels come in string order, not in the order of building.
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
  }
  std::expected<std::shared_ptr<AppWindow>, std::string> build_window(const WindowBuild& build) override {
    if (on_build) {
      // `refused` holds a value when the build may go on. A refused build leaves no window, no
      // entry in `builds_` and no "opened".
      if (auto refused = on_build(build); !refused) return std::unexpected(refused.error());
    }
    auto made = std::make_shared<RecordingWindow>(build, observer_);
    watch(made);  // before any other thread can find it
    {
      std::lock_guard lock(mutex_);
      builds_.push_back(build);
      // A label already in use now leads to the new window; the old one is not closed and lives on
      // while someone holds it.
      windows_[build.label] = made;
    }
    if (observer_) observer_("opened", build.label, build.route);
    return made;
  }

  // Adds a window built elsewhere ("main" from the configuration), heard by the observer.
  std::shared_ptr<RecordingWindow> add(WindowBuild build) {
    auto made = std::make_shared<RecordingWindow>(std::move(build), observer_);
    // Puts the window in the list but not in `builds_`, which records `build_window` calls only.
    add(made);
    if (observer_) observer_("opened", made->label(), made->build().route);
    return made;
  }
  // Adds a window as if built elsewhere.
  void add(std::shared_ptr<RecordingWindow> window) {
    watch(window);
    std::lock_guard lock(mutex_);
    // `std::move` is only a cast here: `label()` is read before the assignment empties the
    // pointer.
    windows_[window->label()] = std::move(window);
  }
  std::shared_ptr<RecordingWindow> recorded(std::string_view label) {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
  }
  std::vector<WindowBuild> builds() const {
    std::lock_guard lock(mutex_);
    return builds_;
  }

  // Called before each build, outside the host's lock; an error refuses the build with its text.
  std::function<std::expected<void, std::string>(const WindowBuild&)> on_build;

 private:
  void watch(const std::shared_ptr<RecordingWindow>& window) {
    // The window stores this callback itself, so a shared pointer in it would form a cycle and the
    // window would never be freed.
    std::weak_ptr<RecordingWindow> weak = window;
    // The callback keeps a plain pointer to the host, which must still exist when the window goes.
    window->on_gone([this, weak](const std::string& label) {
      std::lock_guard lock(mutex_);
      auto found = windows_.find(label);
      // The identity check matters when a label was reused: closing the older window must not
      // remove the newer one listed under the same label.
      if (found != windows_.end() && found->second == weak.lock()) windows_.erase(found);
    });
  }

  WindowObserver observer_;
  mutable std::mutex mutex_;  // "recording window list lock"
  // `std::less<>` lets `find` take a string view without building a string.
  std::map<std::string, std::shared_ptr<RecordingWindow>, std::less<>> windows_;
  std::vector<WindowBuild> builds_;
};

}  // namespace nuvex::app::host
