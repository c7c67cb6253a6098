/*
 * Feeds core events to the shell's reaction function and compares the calls it makes on fake
 * windows, a fake notifier and a fake core. The fakes write to one shared list of text lines, such
 * as "open capture-c1" or "notify Hello|World", so a test checks what was called and in which
 * order. Between events the reaction state persists, and with it the burst limit, the progress
 * windows already opened and the tray's activity, which is why many tests are sequences whose
 * order matters. Time comes from a manual clock and moves only when a test advances it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/shell/core_event_reactions.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/reaction_fakes.hpp"

namespace nuvex::app::shell {
namespace {

namespace mc = core::manager::core;
namespace ev = core::manager::core::event;
using core::store::DownloadItem;
using core::store::DownloadStatus;
using testing::Calls;
using namespace std::chrono_literals;

// The defaults give an ordinary item: a plain file name and no queue. A test that needs the
// model-hub rules passes the queue.
DownloadItem item(std::string id, DownloadStatus status, std::string file = "a.bin", std::optional<std::string> queue = {}) {
  DownloadItem i;
  i.id = std::move(id);
  i.status = status;
  i.file_name = std::move(file);
  i.queue_id = std::move(queue);
  return i;
}

// The name holds "<b>" so that the expected notifications show it arriving as plain text, with
// nothing escaped or cut out.
DownloadItem failed_item(std::string id, std::string error) {
  auto i = item(std::move(id), DownloadStatus::failed, "x<b>.bin");
  i.error = std::move(error);
  return i;
}

// The reactions over fakes, on a manual clock, with German titles for the texts it knows.
struct Reactions {
  // Declared before the fakes, which are built with a reference to it and all append to it.
  Calls calls;
  testing::FakeShellCore core{calls};
  testing::FakeWindows windows{calls};
  testing::FakeNotifier notifier{calls};
  concurrency::ManualClock clock;
  ReactionState state;
  std::string language = "en";
  int exits = 0;
  // This holds pointers to the members above, and its functions capture this, so a Reactions
  // object has to stay where it was built.
  ReactionServices services;

  Reactions() {
    services.core = &core;
    services.windows = &windows;
    services.notifier = &notifier;
    services.clock = &clock;
    // The third value tells a refresh forced by a change from one that was merely due: "tooltip 1
    // 5 changed" against "tooltip 1 5".
    services.update_tray_tooltip = [this](std::size_t count, std::uint64_t speed, bool changed) {
      calls.push_back("tooltip " + std::to_string(count) + " " + std::to_string(speed) + (changed ? " changed" : ""));
    };
    // The language is read at each call, so a test may set it after construction. Texts without a
    // German version here, "Queue finished" among them, come back in English with their parameters
    // filled in.
    services.translate = [this](std::string_view english, std::span<const UiTextParam> params) {
      if (language == "de" && english == "Download failed") return std::string("Download fehlgeschlagen");
      if (language == "de" && english == "{name} has no more downloads.") return fill_ui_text("{name} hat keine Downloads mehr.", params);
      return fill_ui_text(english, params);
    };
    services.request_exit = [this] {
      ++exits;
      calls.push_back("exit");
    };
    // The last refresh counts as just done, so the first tooltip a test sees comes from a change
    // of activity and not from elapsed time.
    state.last_tooltip_update = clock.now();
  }
  // The list is emptied first and returned as a copy, so the result holds this event's calls
  // alone. The reaction state, the fakes' windows and the clock carry over to the next event.
  Calls react(const mc::CoreEvent& event) {
    calls.clear();
    on_core_event(services, event, state);
    return calls;
  }
  std::size_t count(std::string_view prefix) const {
    return std::ranges::count_if(calls, [&](const std::string& c) { return c.starts_with(prefix); });
  }
};

template <typename T>
T with_id(std::string id) {
  T t;
  t.id = std::move(id);
  return t;
}

// The end time is the start plus ran_ms, so a negative value gives a job that ends before it
// starts. The job's name "clip job" differs from the output's file name "clip.mp4", so the
// notification shows which of the two was used.
core::media::MediaJob media_job(core::media::MediaJobState state, core::media::MediaOp op, std::int64_t ran_ms,
                                std::optional<std::filesystem::path> output = "/out/clip.mp4") {
  core::media::MediaJob job;
  job.name = "clip job";
  job.state = state;
  job.op = std::move(op);
  job.started_at = 1'000'000;
  job.finished_at = 1'000'000 + ran_ms;
  job.output = std::move(output);
  return job;
}

// The event is a function and not a value, so it is built inside the running test and not when the
// rows are registered.
struct EventRow {
  const char* name;
  std::function<mc::CoreEvent()> event;
  Calls calls;
};
// The row's name, for the tests' names.
void PrintTo(const EventRow& row, std::ostream* out) { *out << row.name; }


class EveryVariant : public ::testing::TestWithParam<EventRow> {};

// With the default settings (pulse, completion dialog, clipboard monitor and ask on; progress
// windows off) each variant makes exactly these calls.
TEST_P(EveryVariant, MakesItsCalls) {
  // Each row gets fresh reactions, so no row depends on another's windows, burst or tray state.
  Reactions r;
  const mc::CoreEvent event = GetParam().event();
  EXPECT_EQ(mc::event_type(event), GetParam().name);  // the rows' names are the variants'
  EXPECT_EQ(r.react(event), GetParam().calls);
}

// The row names serve twice: as the expected event type and as the test's name, which GoogleTest
// allows to hold only letters, digits and underscores. Rows with an empty list matter as well, for
// they pin down the events the shell leaves alone. A torrent window's label carries its link in
// hexadecimal, byte by byte: "magnet:?xt=A" begins 6d 61 67 for "mag" and ends in 41 for "A".
INSTANTIATE_TEST_SUITE_P(
    Reactions, EveryVariant,
    ::testing::Values(
        EventRow{"itemsAdded", [] { return ev::ItemsAdded{{item("i1", DownloadStatus::downloading)}}; }, {"ensure_pulse"}},
        EventRow{"itemUpdated", [] { return ev::ItemUpdated{item("i1", DownloadStatus::queued)}; }, {}},
        EventRow{"itemsRemoved", [] { return ev::ItemsRemoved{{"i1"}}; }, {}},
        EventRow{"progress", [] {
                   // One entry at speed 5 gives "tooltip 1 5 changed": one job, its speed, and the
                   // change from idle to active.
                   core::manager::jobs::JobProgress running;
                   running.id = "i1";
                   running.speed = 5;
                   return ev::Progress{{running}};
                 },
                 {"tooltip 1 5 changed"}},
        EventRow{"queuesChanged", [] { return ev::QueuesChanged{}; }, {}},
        EventRow{"categoriesChanged", [] { return ev::CategoriesChanged{}; }, {}},
        EventRow{"settingsChanged", [] { return ev::SettingsChanged{}; }, {}},
        EventRow{"captureRequested",
                 [] { return ev::CaptureRequested{with_id<core::capture::PendingCapture>("c1")}; },
                 {"ensure_pulse", "open capture-c1"}},
        EventRow{"captureUpdated", [] { return ev::CaptureUpdated{with_id<core::capture::PendingCapture>("c1")}; }, {}},
        EventRow{"zipProgress", [] { return ev::ZipProgress{"c1", 1, 2, 3}; }, {}},
        EventRow{"batchRequested", [] { return ev::BatchRequested{with_id<core::capture::PendingBatch>("b1")}; },
                 {"open batch-b1"}},
        EventRow{"batchUpdated", [] { return ev::BatchUpdated{with_id<core::capture::PendingBatch>("b1")}; }, {}},
        EventRow{"videoRequested", [] { return ev::VideoRequested{with_id<core::capture::PendingVideo>("v1")}; },
                 {"ensure_pulse", "open video-v1"}},
        EventRow{"completed", [] { return ev::Completed{item("i1", DownloadStatus::completed)}; },
                 {"open complete-i1", "notify Download complete|a.bin"}},
        EventRow{"failed", [] { return ev::Failed{failed_item("i1", "HTTP 404")}; },
                 {"notify Download failed|x<b>.bin\nHTTP 404"}},
        EventRow{"queueFinished", [] { return ev::QueueFinished{"q1", "Night"}; },
                 {"notify Queue finished|Night has no more downloads."}},
        EventRow{"postActionPending", [] { return ev::PendingPostAction{}; }, {}},
        EventRow{"playSound", [] { return ev::PlaySound{"complete"}; }, {}},
        EventRow{"notify", [] { return ev::Notify{"Hello", "World"}; }, {"notify Hello|World"}},
        EventRow{"leftToBrowser", [] { return ev::LeftToBrowser{"example.com"}; },
                 {"notify Downloading in the browser|example.com lets only a web browser download this file, so the "
                  "browser is downloading it."}},
        EventRow{"openTorrent", [] { return ev::OpenTorrent{"magnet:?xt=A"}; },
                 {"open torrent-6d61676e65743a3f78743d41"}},
        EventRow{"openModel", [] { return ev::OpenModel{""}; }, {"open model"}},
        EventRow{"clipboardUrls", [] { return ev::ClipboardUrls{{"https://a.example/x"}}; },
                 {"add_url clipboard https://a.example/x"}},
        EventRow{"grabber", [] { return ev::Grabber{"p1", core::grabber::GrabberEvent{}}; }, {}},
        EventRow{"toolsProgress", [] { return ev::ToolsProgress{"ffmpeg", 1, 2}; }, {}},
        EventRow{"mediaJob", [] { return ev::MediaJob{media_job(core::media::MediaJobState::done, core::media::media_op::Convert{}, 10'000)}; },
                 {"notify Conversion finished|clip.mp4"}},
        EventRow{"showMain", [] { return ev::ShowMain{}; }, {"show_main"}},
        EventRow{"exitRequested", [] { return ev::ExitRequested{}; }, {"exit"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A capture window that cannot be built falls back to confirming the capture with its proposals
// and says so; when that fails too, both are logged and nothing is shown.
TEST(CaptureRequested, AFailedWindowConfirmsSilently) {
  Reactions r;
  log::CapturedLog log;
  // Makes the fake refuse to open windows of this kind; the attempt is still in the list of calls.
  r.windows.failing_kinds = {"capture"};
  EXPECT_EQ(r.react(ev::CaptureRequested{with_id<core::capture::PendingCapture>("c1")}),
            (Calls{"ensure_pulse", "open capture-c1", "confirm_silently c1", "notify Download added|file.bin"}));
  EXPECT_TRUE(log.contains("could not open the Download File window: no display"));

  // Now the silent confirmation fails as well. No "Download added" may follow, because nothing was
  // added.
  r.core.silent = std::unexpected(std::string("capture expired"));
  // With the pulse off its call drops out, which leaves just the two failed attempts in the list.
  r.core.settings_value.general.pulse = false;
  EXPECT_EQ(r.react(ev::CaptureRequested{with_id<core::capture::PendingCapture>("c2")}),
            (Calls{"open capture-c2", "confirm_silently c2"}));
  EXPECT_TRUE(log.contains("could not start captured download: capture expired"));
}

TEST(WindowReactions, FailedOpeningsAreLoggedAndEmptyIdsKeepTheirForm) {
  Reactions r;
  log::CapturedLog log;
  r.windows.failing_kinds = {"batch", "video", "torrent", "model"};
  // The calls of the first two events are not compared; they are sent for their log lines, checked
  // at the end.
  r.react(ev::BatchRequested{with_id<core::capture::PendingBatch>("b1")});
  r.react(ev::VideoRequested{with_id<core::capture::PendingVideo>("v1")});
  // An empty link still gives "torrent-" with its dash, while an empty model id gives plain
  // "model", as the openModel row above shows.
  EXPECT_EQ(r.react(ev::OpenTorrent{""}), (Calls{"open torrent-"}));
  // The model's id is written in hexadecimal like a torrent's link: 6f 72 67 2f 6d is "org/m", so
  // the slash does not appear in the label.
  EXPECT_EQ(r.react(ev::OpenModel{"org/m"}), (Calls{"open model-6f72672f6d"}));
  for (const char* line : {"could not open the Download Links window: no display",
                           "could not open the Download Video window: no display",
                           "could not open the Add torrent window: no display",
                           "could not open the model window: no display"}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
}

// Five failures within 3 s show three; the sixth, 11 s after the first, starts a new window.
TEST(Notifications, FailuresComeInBurstsOfThreeInTenSeconds) {
  Reactions r;
  Calls shown;
  // The failures come at 0, 600, 1200, 1800 and 2400 ms, and the clock stands at 3 s after the
  // loop. The first three are shown and the last two dropped.
  for (int n = 0; n < 5; ++n) {
    for (auto& c : r.react(ev::Failed{failed_item("i" + std::to_string(n), "reset")})) shown.push_back(c);
    r.clock.advance(600ms);
  }
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown.front(), "notify Download failed|x<b>.bin\nreset");
  // From 3 s this leads to 11 s after the first failure, past the window of 10 s.
  r.clock.advance(11s - 3s);
  // An empty error leaves the line break in place, so the body ends with it.
  EXPECT_EQ(r.react(ev::Failed{failed_item("i6", "")}), (Calls{"notify Download failed|x<b>.bin\n"}));
}

TEST(NotifyBurst, AClockThatGoesBackCountsAsInsideTheWindow) {
  NotifyBurst burst;
  concurrency::ManualClock clock;
  const auto start = clock.now();
  // Three calls at the same instant use up the window.
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(burst.allow(start));
  // A time before the window's start is refused and must not become the new start. Had the window
  // moved back an hour, the next call at 9999 ms would have been allowed.
  EXPECT_FALSE(burst.allow(start - 1h));
  EXPECT_FALSE(burst.allow(start + 9999ms));
  // The bound is exact: at 9999 ms the old window still holds, at 10 s a new one begins.
  EXPECT_TRUE(burst.allow(start + 10s));
}

TEST(Completion, AtMostThreeCompletionWindowsOpenAndEachCompletionNotifies) {
  Reactions r;
  for (const char* id : {"a", "b", "c"}) {
    EXPECT_EQ(r.react(ev::Completed{item(id, DownloadStatus::completed, std::string(id) + ".bin")}),
              (Calls{"open complete-" + std::string(id), "notify Download complete|" + std::string(id) + ".bin"}));
    r.clock.advance(11s);  // out of the notifications' burst window
  }
  // The three windows opened before are still open in the fake, so the fourth completion gets its
  // notification alone.
  EXPECT_EQ(r.react(ev::Completed{item("d", DownloadStatus::completed, "d.iso")}),
            (Calls{"notify Download complete|d.iso"}));
}

// The pulse window takes the completion window's place only while it is showing: one that was
// opened but never shown (its page did not get to show it) leaves the completion to the window
// and the notification, each by its setting.
TEST(Completion, OnlyAShowingPulseWindowTakesTheCompletionWindowsPlace) {
  struct Case {
    const char* name;
    // The first two say how the pulse window stands and are set on the fake windows; the other
    // three are settings.
    bool pulse_opened, pulse_shown, pulse, dialog, notifications;
    Calls calls;
  };
  const Case cases[] = {
      {"fresh profile, pulse opened but hidden", true, false, true, true, true,
       {"open complete-a", "notify Download complete|a.zip"}},
      {"pulse showing", true, true, true, true, true, {"notify Download complete|a.zip"}},
      {"pulse showing, notifications off", true, true, true, true, false, {}},
      {"pulse setting off", true, true, false, true, true, {"open complete-a", "notify Download complete|a.zip"}},
      {"no completion window", false, false, true, false, true, {"notify Download complete|a.zip"}},
      {"notifications off", false, false, true, true, false, {"open complete-a"}},
  };
  // The second and fourth rows differ only in the pulse setting: with a showing pulse window,
  // turning the setting off brings the completion window back. Switching notifications off does
  // not bring it back while the pulse is showing, so the third row makes no call at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since open windows and the burst count would otherwise reach into
    // the next one.
    Reactions r;
    // Open and shown are separate sets in the fake, which is what lets a case have a pulse window
    // that exists but is hidden.
    if (c.pulse_opened) r.windows.open.insert("pulse");
    if (c.pulse_shown) r.windows.shown.insert("pulse");
    r.core.settings_value.general.pulse = c.pulse;
    r.core.settings_value.general.show_completion_dialog = c.dialog;
    r.core.settings_value.general.notifications = c.notifications;
    EXPECT_EQ(r.react(ev::Completed{item("a", DownloadStatus::completed, "a.zip")}), c.calls);
  }
}

// A model-hub item opens no pulse, progress or completion window and notifies no completion;
// its failure still notifies.
TEST(ModelHubQueue, OnlyItsFailureIsShown) {
  Reactions r;
  // Progress windows are turned on so that their absence below is due to the queue and not to the
  // default setting.
  r.core.settings_value.general.show_progress_window = true;
  const std::string hub(kModelHubQueue);
  // One item is active and one waits, so both ways in which added items can ensure the pulse are
  // tried.
  EXPECT_EQ(r.react(ev::ItemsAdded{{item("m", DownloadStatus::downloading, "w.bin", hub),
                                    item("n", DownloadStatus::queued, "v.bin", hub)}}),
            Calls{});
  EXPECT_EQ(r.react(ev::ItemUpdated{item("m", DownloadStatus::downloading, "w.bin", hub)}), Calls{});
  EXPECT_EQ(r.react(ev::Completed{item("m", DownloadStatus::completed, "w.bin", hub)}), Calls{});
  // Without the dialog an ordinary completion still notifies; the hub's stays silent here too.
  r.core.settings_value.general.show_completion_dialog = false;
  EXPECT_EQ(r.react(ev::Completed{item("m", DownloadStatus::completed, "w.bin", hub)}), Calls{});
  auto failed = failed_item("m", "gone");
  // The queue is set on the failed item as well, to show that failures are not filtered by it.
  failed.queue_id = hub;
  EXPECT_EQ(r.react(ev::Failed{failed}), (Calls{"notify Download failed|x<b>.bin\ngone"}));
}

TEST(Notifications, TheSwitchStopsNotificationsNotWindows) {
  Reactions r;
  r.core.settings_value.general.notifications = false;
  // The capture window fails to open, so the reaction goes as far as the "Download added"
  // notification, which the switch then holds back.
  r.windows.failing_kinds = {"capture"};
  EXPECT_EQ(r.react(ev::Failed{failed_item("i", "e")}), Calls{});
  EXPECT_EQ(r.react(ev::Notify{"t", "b"}), Calls{});
  // The capture is still confirmed; the switch silences the message and not the work.
  EXPECT_EQ(r.react(ev::CaptureRequested{with_id<core::capture::PendingCapture>("c")}),
            (Calls{"ensure_pulse", "open capture-c", "confirm_silently c"}));
  EXPECT_EQ(r.react(ev::OpenModel{""}), (Calls{"open model"}));
}

TEST(Notifications, TitlesAndKnownBodiesFollowTheLanguage) {
  Reactions r;
  r.language = "de";
  EXPECT_EQ(r.react(ev::Failed{failed_item("i", "e")}), (Calls{"notify Download fehlgeschlagen|x<b>.bin\ne"}));
  // The title has no German text in the fake and stays English, while the body is translated and
  // has the queue's name filled in. Title and body are looked up separately.
  EXPECT_EQ(r.react(ev::QueueFinished{"q", "Nacht"}), (Calls{"notify Queue finished|Nacht hat keine Downloads mehr."}));
  // A title that arrives with the event and is not known passes through unchanged.
  EXPECT_EQ(r.react(ev::Notify{"Unbekannt", "b"}), (Calls{"notify Unbekannt|b"}));
}

// A name or a server's text holding direction controls is isolated in the notification body, so
// the words after it keep their order; plain names stay as they are.
TEST(Notifications, NamesWithDirectionControlsAreIsolatedInTheBody) {
  Reactions r;
  // U+202E turns the direction of the text after it, so the name can look as if it ended
  // differently. In the expected body U+2068 opens an isolate and U+2069 closes it around the
  // name; the plain error text gets none.
  auto failed = item("i", DownloadStatus::failed, "invoice\u202Efdp.exe");
  failed.error = "HTTP 404";
  EXPECT_EQ(r.react(ev::Failed{failed}), (Calls{"notify Download failed|\u2068invoice\u202Efdp.exe\u2069\nHTTP 404"}));
  // Now the parts are swapped: the name is plain and the error holds the control, so only the
  // error is isolated.
  failed.file_name = "a.bin";
  failed.error = "\u202Egone";
  // Goes beyond the 10 s window, so the burst limit has no say in the checks that follow.
  r.clock.advance(60s);
  EXPECT_EQ(r.react(ev::Failed{failed}), (Calls{"notify Download failed|a.bin\n\u2068\u202Egone\u2069"}));
  // The name opens an isolate of its own with U+2067 and does not close it. Two U+2069 follow: the
  // first closes the name's isolate, the second the one put around it. With a single one the rest
  // of the sentence would stay inside.
  EXPECT_EQ(r.react(ev::QueueFinished{"q", "Night\u2067"}),
            (Calls{"notify Queue finished|\u2068Night\u2067\u2069\u2069 has no more downloads."}));
  // U+200F, a mark that overrides nothing, is enough for the text to be isolated.
  EXPECT_EQ(r.react(ev::LeftToBrowser{"\u200Fexample.com"}),
            (Calls{"notify Downloading in the browser|\u2068\u200Fexample.com\u2069 lets only a web browser download this "
                   "file, so the browser is downloading it."}));
}

// --- Progress windows ----------------------------------------------------------------------------

struct ProgressReactions : Reactions {
  // Progress windows are off by default, so the tests below start from this switch.
  ProgressReactions() { core.settings_value.general.show_progress_window = true; }
};

TEST(ProgressWindows, BackgroundOnlyWaitsUntilTheMainWindowIsMinimised) {
  ProgressReactions r;
  r.core.settings_value.general.progress_window_in_background_only = true;
  // With the pulse off the lists below hold progress windows alone.
  r.core.settings_value.general.pulse = false;
  r.windows.main_visible = true;
  // An item whose window is held back has not used up its one opening: the same item gets it two
  // events later, once the main window is minimised.
  EXPECT_EQ(r.react(ev::ItemsAdded{{item("i", DownloadStatus::downloading)}}), Calls{});
  r.windows.main_minimized = std::nullopt;  // asking failed: counts as not minimised
  EXPECT_EQ(r.react(ev::ItemUpdated{item("i", DownloadStatus::downloading)}), Calls{});
  r.windows.main_minimized = true;
  EXPECT_EQ(r.react(ev::ItemUpdated{item("i", DownloadStatus::downloading)}), (Calls{"open progress-i"}));
}

// One window per item while it stays active (a closed one is not reopened); closed on completion
// only; never more than three.
TEST(ProgressWindows, OncePerActiveSpellClosedOnCompletionAtMostThree) {
  ProgressReactions r;
  r.core.settings_value.general.pulse = false;
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::downloading)}), (Calls{"open progress-a"}));
  // Removed from the fake directly, without an event, just as the shell would find it.
  r.windows.open.erase("progress-a");  // the user closed it
  // Retrying still counts as active, so the spell goes on and the window stays closed. Pausing
  // ends the spell, and the next download opens a window again.
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::retrying)}), Calls{});
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::paused)}), Calls{});
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::downloading)}), (Calls{"open progress-a"}));
  // A failure ends the spell too but closes nothing; closing is kept for completion.
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::failed)}), Calls{});
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::downloading)}), (Calls{"open progress-a"}));
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::completed)}), (Calls{"close progress-a"}));
  // The window is already closed, so a repeated completion makes no second close.
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::completed)}), Calls{});

  // Connecting and processing count as active like downloading, so these three items take all
  // three places and "e" below gets none.
  r.react(ev::ItemsAdded{{item("b", DownloadStatus::connecting), item("c", DownloadStatus::processing),
                          item("d", DownloadStatus::downloading)}});
  EXPECT_EQ(r.react(ev::ItemUpdated{item("e", DownloadStatus::downloading)}), Calls{});
  EXPECT_EQ(r.windows.count_kind_windows("progress"), 3u);
}

TEST(ProgressWindows, AFailedOpeningIsLoggedAndNotRetried) {
  ProgressReactions r;
  log::CapturedLog log;
  r.core.settings_value.general.pulse = false;
  r.windows.failing_kinds = {"progress"};
  // The attempt is recorded although it fails, and it counts as the item's opening for this spell.
  // Otherwise each later update would try again and log the same line.
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::downloading)}), (Calls{"open progress-a"}));
  EXPECT_TRUE(log.contains("could not open the progress window: no display"));
  EXPECT_EQ(r.react(ev::ItemUpdated{item("a", DownloadStatus::downloading)}), Calls{});
}

// Active items ensure the pulse as they come; inactive ones once after the list.
TEST(Pulse, AddedItemsEnsureItOncePerActiveItemAndOnceForTheRest) {
  Reactions r;
  // "b" is active and gives one call as it comes; "a" and "c" are inactive and share the single
  // call after the list. That makes two calls for three items.
  EXPECT_EQ(r.react(ev::ItemsAdded{{item("a", DownloadStatus::queued), item("b", DownloadStatus::downloading),
                                    item("c", DownloadStatus::idle)}}),
            (Calls{"ensure_pulse", "ensure_pulse"}));
  EXPECT_EQ(r.react(ev::ItemUpdated{item("b", DownloadStatus::downloading)}), (Calls{"ensure_pulse"}));
  // The setting is read at each event, so turning it off takes effect at once, even for an active
  // item.
  r.core.settings_value.general.pulse = false;
  EXPECT_EQ(r.react(ev::ItemsAdded{{item("d", DownloadStatus::downloading)}}), Calls{});
}

// --- The tray ----------------------------------------------------------------------------------

ev::Progress progress(std::initializer_list<std::uint64_t> speeds) {
  // Builds one running job per speed, numbered "j0", "j1" and so on. An empty list gives an event
  // with no entries, which the tray takes as idle.
  ev::Progress p;
  for (auto speed : speeds) {
    core::manager::jobs::JobProgress running;
    running.id = "j" + std::to_string(p.entries.size());
    running.speed = speed;
    p.entries.push_back(std::move(running));
  }
  return p;
}

TEST(TrayTooltip, TenEventsInASecondRefreshOnceAndAChangeShowsAtOnce) {
  Reactions r;
  Calls seen;
  // The events come at 0, 90, up to 810 ms. The first turns the tray active and shows at once with
  // 2 jobs and 100 + 23 = 123; the other nine fall within the same second and bring no new
  // activity.
  for (int n = 0; n < 10; ++n) {
    for (auto& c : r.react(progress({100, 23}))) seen.push_back(c);
    r.clock.advance(90ms);
  }
  EXPECT_EQ(seen, (Calls{"tooltip 2 123 changed"}));
  // The loop left the clock at 900 ms, so this makes exactly one second since the refresh. The
  // next tooltip is due by time and has no "changed".
  r.clock.advance(100ms);
  EXPECT_EQ(r.react(progress({7})), (Calls{"tooltip 1 7"}));
  // No time has passed since the last refresh, but going from active to idle does not wait for the
  // second. Repeating the empty event changes nothing and is not due, so it makes no call.
  EXPECT_EQ(r.react(progress({})), (Calls{"tooltip 0 0 changed"}));
  EXPECT_EQ(r.react(progress({})), Calls{});
}

TEST(TrayTooltip, ACompletionWithNoRunningJobTurnsItIdle) {
  Reactions r;
  // Turns the tray active, for the idle tooltip is sent only on a change from active to idle.
  r.react(progress({1}));
  // The fake core reports one job still running, so this completion leaves the tooltip alone.
  r.core.running = 1;
  EXPECT_EQ(r.react(ev::Completed{item("a", DownloadStatus::completed)}), (Calls{"open complete-a", "notify Download complete|a.bin"}));
  // With no job left the completion itself turns the tray idle, without waiting for another
  // progress event.
  r.core.running = 0;
  EXPECT_EQ(r.react(ev::Completed{item("b", DownloadStatus::completed)}),
            (Calls{"open complete-b", "notify Download complete|a.bin", "tooltip 0 0 changed"}));
  EXPECT_EQ(r.react(ev::Failed{failed_item("c", "")}).size(), 1u);  // idle already: only the notification
  EXPECT_EQ(r.state.tray, TrayActivity::idle);
}

// --- Copied links --------------------------------------------------------------------------------

TEST(CopiedLinks, AskingSendsOneToTheCaptureAndMoreToABatch) {
  Reactions r;
  // Two links go to a batch under a title, with their number; a single link goes to the add
  // dialogue, as the clipboardUrls row above shows.
  EXPECT_EQ(r.react(ev::ClipboardUrls{{"https://a/1", "https://a/2"}}), (Calls{"open_batch Links from clipboard 2"}));
  // Without the monitor copied links are dropped before the ask setting comes into play.
  r.core.settings_value.clipboard.monitor = false;
  EXPECT_EQ(r.react(ev::ClipboardUrls{{"https://a/1"}}), Calls{});
}

TEST(CopiedLinks, WithoutAskingTheAddedNamesAreListedUpToThree) {
  Reactions r;
  log::CapturedLog log;
  // With asking off the links are added straight away and the user is told afterwards.
  r.core.settings_value.clipboard.ask = false;
  std::vector<DownloadItem> added;
  for (const char* name : {"1.zip", "2.zip", "3.zip", "4.zip", "5.zip"}) added.push_back(item(name, DownloadStatus::idle, name));
  // This is what the fake core answers, whatever links it is given. Names in the notification
  // therefore come from the added items and not from the links.
  r.core.copied = added;
  const std::vector<std::string> five(5, "https://a/x");
  EXPECT_EQ(r.react(ev::ClipboardUrls{five}),
            (Calls{"add_copied_links 5", "notify Added to the list|1.zip\n2.zip\n3.zip\n\u2026"}));
  // Exactly three names fit, so no line with the ellipsis follows; with five there was one after
  // the third name.
  r.core.copied = std::vector<DownloadItem>(added.begin(), added.begin() + 3);
  EXPECT_EQ(r.react(ev::ClipboardUrls{five}).back(), "notify Added to the list|1.zip\n2.zip\n3.zip");
  // Nothing was added, for instance because the links were known already, so there is nothing to
  // announce. The call itself is still made.
  r.core.copied = std::vector<DownloadItem>{};
  EXPECT_EQ(r.react(ev::ClipboardUrls{five}), (Calls{"add_copied_links 5"}));
  // A failure is logged and not shown, so its calls look the same as those of an empty result.
  r.core.copied = std::unexpected(std::string("store failed"));
  EXPECT_EQ(r.react(ev::ClipboardUrls{five}), (Calls{"add_copied_links 5"}));
  EXPECT_TRUE(log.contains("could not add the copied links: store failed"));
}

// --- Media jobs ----------------------------------------------------------------------------------

struct MediaRow {
  const char* name;
  // Built when the rows are registered, which is fine for plain data; the event around it is made
  // in the test.
  core::media::MediaJob job;
  bool focused;
  Calls calls;
};
// The row's name, for the tests' names.
void PrintTo(const MediaRow& row, std::ostream* out) { *out << row.name; }


class MediaJobs : public ::testing::TestWithParam<MediaRow> {};

TEST_P(MediaJobs, NotifyTheirEnd) {
  Reactions r;
  // Whether one of the app's windows has the focus: if so, the end of a job is not notified.
  r.windows.focused = GetParam().focused;
  EXPECT_EQ(r.react(ev::MediaJob{GetParam().job}), GetParam().calls);
}

using core::media::MediaJobState;
namespace op = core::media::media_op;
constexpr auto kDone = MediaJobState::done;

// Takes the start time away from a finished job, which leaves its running time unknown; such a job
// is not notified.
core::media::MediaJob not_started(core::media::MediaJob job) {
  job.started_at = std::nullopt;
  return job;
}

// A finished job is announced from 10,000 ms of running time on; at 9,999 ms it is not, nor when
// its end lies before its start. The text is the output's file name, or the job's name when there
// is no output. A failed job gives its own name even though an output path is set. Running and
// cancelled jobs say nothing. In the last row the byte FF is not valid UTF-8 and becomes EF BF BD,
// the replacement character U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Reactions, MediaJobs,
    ::testing::Values(MediaRow{"ShortRun", media_job(kDone, op::Convert{}, 9'999), false, {}},
                      MediaRow{"Convert", media_job(kDone, op::Convert{}, 10'000), false, {"notify Conversion finished|clip.mp4"}},
                      MediaRow{"Shrink", media_job(kDone, op::Shrink{}, 60'000), false, {"notify Smaller file ready|clip.mp4"}},
                      MediaRow{"Zip", media_job(kDone, op::Zip{}, 10'000, "/out/pack.zip"), false, {"notify ZIP file ready|pack.zip"}},
                      MediaRow{"Focused", media_job(kDone, op::Zip{}, 10'000), true, {}},
                      MediaRow{"Failed", media_job(MediaJobState::failed, op::Shrink{}, 10'000), false, {"notify Conversion failed|clip job"}},
                      MediaRow{"Running", media_job(MediaJobState::running, op::Convert{}, 10'000), false, {}},
                      MediaRow{"Cancelled", media_job(MediaJobState::cancelled, op::Convert{}, 10'000), false, {}},
                      MediaRow{"NoOutputGivesTheName", media_job(kDone, op::Convert{}, 10'000, std::nullopt), false,
                               {"notify Conversion finished|clip job"}},
                      MediaRow{"NoStart", not_started(media_job(kDone, op::Convert{}, 10'000)), false, {}},
                      MediaRow{"EndBeforeStart", media_job(kDone, op::Convert{}, -1), false, {}},
                      MediaRow{"BadBytesInTheName", media_job(kDone, op::Convert{}, 10'000, "/out/a\xff.mp4"), false,
                               {"notify Conversion finished|a\xef\xbf\xbd.mp4"}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace nuvex::app::shell
