#include "app/shell/window_manager.hpp"

#include "app/shell/log_target.hpp"

#include <algorithm>

#include "app/shell/window_placement.hpp"
#include "app/shell/window_state.hpp"
#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

namespace {


bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

WindowClaim::WindowClaim(WindowClaim&& other) noexcept
    : manager_(std::exchange(other.manager_, nullptr)), label_(std::move(other.label_)) {}

WindowClaim::~WindowClaim() {
  if (manager_) manager_->release_window_label(label_);
}

WindowManager::WindowManager(WindowManagerOptions options) : options_(std::move(options)) {}

WindowManager::~WindowManager() {
  std::vector<ShowCheck> checks;
  {
    std::lock_guard lock(checks_mutex_);
    checks.swap(checks_);
  }
  for (auto& check : checks) check.thread.request_stop();
  // The jthreads join as they go.
}

void WindowManager::bring_up(host::AppWindow& window) {
  window.unminimize();
  window.show();
  window.focus();
}

std::optional<WindowClaim> WindowManager::claim_window_label(std::string label) {
  std::unique_lock lock(pending_mutex_);
  if (auto existing = host().window(label)) {
    lock.unlock();
    bring_up(*existing);
    return std::nullopt;
  }
  if (std::ranges::find(pending_, label) != pending_.end()) return std::nullopt;
  pending_.push_back(label);
  return WindowClaim(this, std::move(label));
}

void WindowManager::release_window_label(const std::string& label) {
  std::lock_guard lock(pending_mutex_);
  std::erase(pending_, label);
}

std::expected<void, std::string> WindowManager::open_app_window(std::string_view kind, const std::string& label,
                                                                const std::string& route) {
  const host::WindowLook& look = window_kind_look(kind);
  auto built = host().build_window(host::WindowBuild{label, std::string(kind), route, look});
  if (!built) return std::unexpected(std::move(built.error()));
  std::shared_ptr<host::AppWindow> window = std::move(*built);
  restore_saved_state(kind, window);
  cascade(kind, label, window);
  if (kind == "mini" || kind == "pulse") place_window_in_corner(*window, false);
  if (kind == "dropzone") place_window_in_corner(*window, true);
  start_show_check(window, label, kind == "pulse");
  log::info(kWindowsTarget, "opened window " + label);
  return {};
}

void WindowManager::restore_saved_state(std::string_view kind, const std::shared_ptr<host::AppWindow>& window) {
  host::WindowStateStore* store = options_.window_state;
  if (!store) return;
  if (kind != "main" && restores_at_creation(kind)) {
    restore_window_state(*store, *window, RestoreParts{});
    return;
  }
  auto parts = placed_after_build(kind);
  if (!parts) return;
  auto place = [store, window, parts = *parts] { restore_window_state(*store, *window, parts); };
  if (options_.main) {
    options_.main->run_on_main(std::move(place));
  } else {
    place();
  }
}

void WindowManager::cascade(std::string_view kind, const std::string& label,
                            const std::shared_ptr<host::AppWindow>& window) {
  if (label == kind || !placed_after_build(kind)) return;
  const std::size_t slot = take_cascade_slot(kind, label);
  if (slot == 0) return;
  // After the restore step (queued before it on the same loop), from the place it gave.
  host::WindowStateStore* store = options_.window_state;
  auto place = [store, window, slot, kind = std::string(kind)] {
    auto monitor = window->monitor();
    auto outer = window->outer_size();
    if (!monitor || !outer) return;
    std::optional<host::SavedWindowState> saved = store ? store->saved(kind) : std::nullopt;
    host::PhysicalPosition base =
        saved ? host::PhysicalPosition{saved->x, saved->y} : centred_position(*monitor, *outer);
    window->move_to(cascade_position(base, slot, *monitor, *outer));
  };
  if (options_.main) {
    options_.main->run_on_main(std::move(place));
  } else {
    place();
  }
}

std::size_t WindowManager::take_cascade_slot(std::string_view kind, const std::string& label) {
  const std::string prefix = std::string(kind) + "-";
  std::lock_guard lock(cascade_mutex_);
  std::erase_if(cascade_slots_, [&](const auto& held) {
    return held.first == label || (starts_with(held.first, prefix) && !host().window(held.first));
  });
  std::size_t slot = 0;
  while (std::ranges::any_of(cascade_slots_, [&](const auto& held) {
    return starts_with(held.first, prefix) && held.second == slot;
  })) {
    ++slot;
  }
  cascade_slots_.emplace_back(label, slot);
  return slot;
}

std::expected<void, std::string> WindowManager::open_kind_window(std::string_view kind,
                                                                 std::optional<std::string_view> id) {
  if (auto checked = check_window_kind(kind); !checked) return checked;
  if (id) {
    if (auto checked = check_window_id(*id); !checked) return checked;
  }
  auto claim = claim_window_label(window_label(kind, id));
  if (!claim) return {};
  return open_app_window(kind, claim->label(), window_route(kind, id));
}

std::expected<bool, std::string> WindowManager::toggle_app_window(std::string_view label) {
  if (auto window = host().window(label)) {
    auto closed = window->request_close();
    if (!closed) return std::unexpected(std::move(closed.error()));
    return false;
  }
  auto opened = open_kind_window(label, std::nullopt);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return true;
}

std::expected<void, std::string> WindowManager::open_tools_window(const json::Value& request) {
  if (auto window = host().window("tools")) {
    if (options_.pages) options_.pages->emit_to("tools", "tools-request", json::to_text(request));
    bring_up(*window);
    return {};
  }
  const json::Value* tab = request.find("tab");
  std::string_view chosen = tab && tab->is_string() && *tab->as_string() == "shrink" ? "shrink" : "convert";
  std::string route = "/tools/" + std::string(chosen);
  const json::Value* paths = request.find("paths");
  if (paths && paths->is_array() && !paths->as_array()->empty()) route += "/" + hex_text(json::to_text(request));
  auto claim = claim_window_label("tools");
  if (!claim) return {};
  return open_app_window("tools", claim->label(), route);
}

void WindowManager::show_main_window() {
  main_flags_.shown = true;
  main_flags_.generation.fetch_add(1);
  if (main_flags_.reopening.load()) return;
  auto bring_up_main = [this] {
    auto main = host().window("main");
    if (main) bring_up(*main);
    return main != nullptr;
  };
  bool found = options_.main ? host::call_on_main(*options_.main, bring_up_main).value_or(true) : bring_up_main();
  if (found) return;
  if (main_flags_.reopening.exchange(true)) return;
  if (options_.reopen_main_window) {
    options_.reopen_main_window();
  } else {
    main_flags_.reopening = false;
  }
}

void WindowManager::ensure_pulse() {
  if (host().window("pulse")) return;
  if (auto opened = open_kind_window("pulse", std::nullopt); !opened) {
    log::warn(kWindowsTarget, "could not open VANDU Pulse: " + opened.error());
  }
}

void WindowManager::place_pulse_window(std::optional<double> height, std::optional<double> width) {
  auto window = host().window("pulse");
  if (!window) return;
  auto outer = window->outer_size();
  auto scale = window->scale_factor();
  if (outer && scale) {
    if (auto size = pulse_size(*outer, *scale, height, width)) window->resize(*size);
  }
  place_window_in_corner(*window, false);
}

void WindowManager::place_window_in_corner(host::AppWindow& window, bool raise) {
  auto monitor = window.monitor();
  auto outer = window.outer_size();
  if (!monitor || !outer) return;
  window.move_to(corner_position(*monitor, *outer, raise));
}

bool WindowManager::is_main_window_visible() {
  auto main = host().window("main");
  if (!main) return false;
  return main->visible().value_or(false);
}

void WindowManager::close_progress_window(std::string_view id) {
  if (auto window = host().window(window_label("progress", id))) (void)window->request_close();
}

std::size_t WindowManager::count_kind_windows(std::string_view kind) {
  std::string prefix = std::string(kind) + "-";
  std::vector<std::string> pending;
  {
    std::lock_guard lock(pending_mutex_);
    for (const auto& label : pending_) {
      if (starts_with(label, prefix)) pending.push_back(label);
    }
  }
  std::vector<std::string> open;
  for (auto& label : host().window_labels()) {
    if (starts_with(label, prefix)) open.push_back(std::move(label));
  }
  std::size_t count = open.size();
  for (const auto& label : pending) {
    if (std::ranges::find(open, label) == open.end()) ++count;
  }
  return count;
}

void WindowManager::relabel_windows() {
  for (const auto& label : host().window_labels()) {
    if (auto window = host().window(label)) window->relabel();
  }
}

void WindowManager::start_show_check(std::shared_ptr<host::AppWindow> window, std::string label, bool skip) {
  if (skip) return;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(checks_mutex_);
  std::erase_if(checks_, [](const ShowCheck& check) { return check.done->load(); });
  const concurrency::Clock& clock = *options_.clock;
  auto delay = options_.show_delay;
  checks_.push_back(ShowCheck{done, std::jthread([window = std::move(window), label = std::move(label), skip, &clock,
                                                  delay, done](std::stop_token stop) {
                                check_window_shown(window, label, skip, clock, delay, stop);
                                *done = true;
                              })});
}

void check_window_shown(const std::shared_ptr<host::AppWindow>& window, const std::string& label, bool skip,
                        const concurrency::Clock& clock, concurrency::Clock::duration delay, std::stop_token stop) {
  if (skip) return;
  if (!concurrency::sleep_for(clock, delay, stop)) return;
  auto visible = window->visible();
  if (!visible || *visible) return;
  log::warn(kWindowsTarget, "window " + label + " did not show itself; showing it");
  window->show();
  window->focus();
}

}  // namespace nuvex::app::shell
