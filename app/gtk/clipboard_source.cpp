#include "app/gtk/clipboard_source.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/glib/posted_work.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"

namespace nuvex::app::gtk {

namespace source_detail {

constexpr auto kAnswerTime = std::chrono::seconds(1);

GtkClipboard* watched_selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// The selection's owner changes, counted on the main thread; 0 until counting has begun.
struct OwnerChanges {
  std::atomic<std::uint32_t> count{0};
};

void on_owner_change(GtkClipboard*, GdkEvent*, gpointer data) {
  auto& changes = *static_cast<OwnerChanges*>(data);
  std::uint32_t next = changes.count.load() + 1;
  if (next == 0) next = 1;
  changes.count.store(next);
}

gboolean start_counting(gpointer data) {
  auto* changes = static_cast<OwnerChanges*>(data);
  GdkDisplay* display = gdk_display_get_default();
  if (display && gdk_display_supports_selection_notification(display)) {
    changes->count.store(1);
    g_signal_connect(watched_selection(), "owner-change", G_CALLBACK(on_owner_change), changes);
  }
  return G_SOURCE_REMOVE;
}

// One question to the main loop: `ask` runs there and answers through the sender. It is always
// queued, never run on the asking thread, even when that thread could take the loop's context for
// a moment (between a test's turns of the loop): the clipboard is the main thread's alone.
template <typename T>
std::optional<T> ask_main_loop(std::function<void(concurrency::OneshotSender<T>)> ask) {
  auto [sender, receiver] = concurrency::make_oneshot<T>();
  auto answer_to = std::make_shared<concurrency::OneshotSender<T>>(std::move(sender));
  glib::post_to_main_loop([ask = std::move(ask), answer_to] { ask(std::move(*answer_to)); });
  const concurrency::Clock& clock = concurrency::steady_clock();
  auto answer = receiver.recv_until(clock, clock.now() + kAnswerTime);
  if (!answer) return std::nullopt;  // late, or never asked: a failed read
  return std::move(*answer);
}

using Targets = std::vector<std::string>;

void request_targets(std::function<void(Targets)> done) {
  auto* held = new std::function<void(Targets)>(std::move(done));
  gtk_clipboard_request_targets(
      watched_selection(),
      [](GtkClipboard*, GdkAtom* atoms, gint count, gpointer data) {
        std::unique_ptr<std::function<void(Targets)>> done(static_cast<std::function<void(Targets)>*>(data));
        Targets names;
        for (gint i = 0; atoms && i < count; ++i) {
          gchar* name = gdk_atom_name(atoms[i]);
          if (name) names.emplace_back(name);
          g_free(name);
        }
        (*done)(std::move(names));
      },
      held);
}

bool excluded(const Targets& targets) {
  return std::ranges::any_of(targets, [](const std::string& target) {
    return std::ranges::find(platform::kClipboardExclusionFormats, target) != platform::kClipboardExclusionFormats.end();
  });
}

using Text = std::optional<std::string>;

void request_text(concurrency::OneshotSender<Text> answer) {
  auto* held = new concurrency::OneshotSender<Text>(std::move(answer));
  gtk_clipboard_request_text(
      watched_selection(),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<concurrency::OneshotSender<Text>> answer(static_cast<concurrency::OneshotSender<Text>*>(data));
        (void)answer->send(text && g_utf8_validate(text, -1, nullptr) ? Text(text) : Text());
      },
      held);
}

class GtkClipboardSource final : public platform::ClipboardSource {
 public:
  GtkClipboardSource() : changes_(new OwnerChanges) { g_main_context_invoke(nullptr, &start_counting, changes_); }
  // The counter stays for the signal of the process's clipboard, which outlives any source.
  ~GtkClipboardSource() override = default;

  std::uint32_t sequence() override { return changes_->count.load(); }

  bool has_format(std::string_view name) override {
    auto answer = ask_main_loop<bool>([name = std::string(name)](concurrency::OneshotSender<bool> sender) {
      auto held = std::make_shared<concurrency::OneshotSender<bool>>(std::move(sender));
      request_targets([name, held](Targets targets) { (void)held->send(std::ranges::find(targets, name) != targets.end()); });
    });
    return answer.value_or(false);
  }

  // The targets are looked at again on the main loop, right before the text is asked for, so a
  // password manager's text that took the clipboard since the last look is never requested.
  std::optional<std::string> read_text() override {
    auto answer = ask_main_loop<Text>([](concurrency::OneshotSender<Text> sender) {
      auto held = std::make_shared<concurrency::OneshotSender<Text>>(std::move(sender));
      request_targets([held](Targets targets) {
        if (excluded(targets)) {
          (void)held->send(Text());
          return;
        }
        request_text(std::move(*held));
      });
    });
    return answer ? std::move(*answer) : std::nullopt;
  }

 private:
  OwnerChanges* changes_;
};

}  // namespace source_detail

std::shared_ptr<platform::ClipboardSource> make_gtk_clipboard_source() {
  return std::make_shared<source_detail::GtkClipboardSource>();
}

}  // namespace nuvex::app::gtk
