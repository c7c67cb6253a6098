/*
 * Defines one struct per kind of event, gathers them in a single variant and describes how that
 * variant is turned into JSON. An event is made by building its struct and converting it to
 * `CoreEvent`; the struct's type alone decides which name goes out. Structs with a single piece of
 * content mostly send it bare as the payload, while those with named fields have a `json_record`
 * listing their keys. The variant's list and the list in `json_union` run in the same order, and
 * `event_type` relies on it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/grabber/grabber_event.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-core/store/schedule.hpp"

// What the Core tells its listeners (the windows, the shell, the headless harness). Written as
// {"type":<name>,"payload":<content>}; `showMain` and `exitRequested` carry only `type`.
namespace nuvex::core::manager::core {

namespace event {
// The content is a list, so many additions can travel as one event; an update carries a single
// item.
struct ItemsAdded { std::vector<store::DownloadItem> items; };
struct ItemUpdated { store::DownloadItem item; };
// Ids alone, unlike the events for added and updated items, which carry whole records; a listener
// must find its own copy by id.
struct ItemsRemoved { std::vector<std::string> ids; };
struct Progress { std::vector<jobs::JobProgress> entries; };
struct QueuesChanged { std::vector<store::Queue> queues; };
struct CategoriesChanged { std::vector<store::Category> categories; };
struct SettingsChanged { settings::Settings settings; };
// Spelled from `nuvex` down because a bare `core::` inside this namespace would mean
// `manager::core`.
struct CaptureRequested { nuvex::core::capture::PendingCapture capture; };
struct CaptureUpdated { nuvex::core::capture::PendingCapture capture; };
// `capture_id` and `index` say what the counts belong to. `total` is 0 until it is set, so a
// reader must check it before dividing: `done` 50 of `total` 200 is a quarter, but 0 of 0 has no
// share.
struct ZipProgress {
  std::string capture_id;
  std::uint32_t index = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
struct BatchRequested { nuvex::core::capture::PendingBatch batch; };
// A pending batch changed (its entries' sizes, once probed): the whole batch.
struct BatchUpdated { nuvex::core::capture::PendingBatch batch; };
struct VideoRequested { nuvex::core::capture::PendingVideo video; };
// Holds the same content as `ItemUpdated` and `Failed`. Only the struct type tells the three
// apart, which is why the variant holds named structs and not bare items.
struct Completed { store::DownloadItem item; };
struct Failed { store::DownloadItem item; };
struct QueueFinished {
  std::string queue_id;
  std::string name;
};
// A finish action announced before it is carried out.
struct PendingPostAction {
  store::PostAction action;
  std::uint32_t seconds = 0;
};
struct PlaySound { std::string kind; };
struct Notify {
  std::string title;
  std::string body;
};
struct LeftToBrowser { std::string host; };
struct OpenTorrent { std::string source; };
struct OpenModel { std::string source; };
struct ClipboardUrls { std::vector<std::string> urls; };
// Wraps an event of the grabber with the project it belongs to, so that one alternative here
// serves whatever `GrabberEvent` can hold.
struct Grabber {
  std::string project_id;
  grabber::GrabberEvent event;
};
struct ToolsProgress {
  std::string tool;
  std::uint64_t downloaded = 0;
  // Empty when no total is given, which differs from a total of 0; `downloaded` still counts
  // without it.
  std::optional<std::uint64_t> total;
};
struct MediaJob { media::MediaJob job; };
struct ShowMain {};
struct ExitRequested {};

// The parameter is only a tag that picks the overload by type. Lookup through that tag searches
// the namespace of the tagged struct, so these functions must stay in `event` beside the structs.
// The quoted keys are what readers of the JSON see: renaming a member is free, changing its key is
// not.
constexpr auto json_record(std::type_identity<ZipProgress>) {
  using json::field;
  using Z = ZipProgress;
  return json::record<Z>("ZipProgress", field("captureId", &Z::capture_id), field("index", &Z::index),
                         field("done", &Z::done), field("total", &Z::total));
}
constexpr auto json_record(std::type_identity<QueueFinished>) {
  using json::field;
  return json::record<QueueFinished>("QueueFinished", field("queue_id", &QueueFinished::queue_id),
                                     field("name", &QueueFinished::name));
}
// The record keeps the struct's name, but the event goes out with the type `postActionPending`.
constexpr auto json_record(std::type_identity<PendingPostAction>) {
  using json::field;
  return json::record<PendingPostAction>("PendingPostAction", field("action", &PendingPostAction::action),
                                         field("seconds", &PendingPostAction::seconds));
}
constexpr auto json_record(std::type_identity<PlaySound>) {
  return json::record<PlaySound>("PlaySound", json::field("kind", &PlaySound::kind));
}
constexpr auto json_record(std::type_identity<Notify>) {
  using json::field;
  return json::record<Notify>("Notify", field("title", &Notify::title), field("body", &Notify::body));
}
constexpr auto json_record(std::type_identity<LeftToBrowser>) {
  return json::record<LeftToBrowser>("LeftToBrowser", json::field("host", &LeftToBrowser::host));
}
constexpr auto json_record(std::type_identity<OpenTorrent>) {
  return json::record<OpenTorrent>("OpenTorrent", json::field("source", &OpenTorrent::source));
}
constexpr auto json_record(std::type_identity<OpenModel>) {
  return json::record<OpenModel>("OpenModel", json::field("source", &OpenModel::source));
}
// Three names meet here: the struct is `Grabber`, its record `GrabberProjectEvent` and the event's
// type `grabber`.
constexpr auto json_record(std::type_identity<Grabber>) {
  using json::field;
  return json::record<Grabber>("GrabberProjectEvent", field("project_id", &Grabber::project_id),
                               field("event", &Grabber::event));
}
constexpr auto json_record(std::type_identity<ToolsProgress>) {
  using json::field;
  using T = ToolsProgress;
  return json::record<T>("ToolsProgress", field("tool", &T::tool), field("downloaded", &T::downloaded),
                         field("total", &T::total));
}
}  // namespace event

// A struct and not an alias, so that it belongs to this namespace and `json_union` is found
// through its tag. The inherited constructors let an alternative convert directly:
// `event::PlaySound{"x"}` becomes index 17, and `event_type` then gives "playSound".
struct CoreEvent
    : std::variant<event::ItemsAdded, event::ItemUpdated, event::ItemsRemoved, event::Progress, event::QueuesChanged,
                   event::CategoriesChanged, event::SettingsChanged, event::CaptureRequested, event::CaptureUpdated,
                   event::ZipProgress, event::BatchRequested, event::BatchUpdated, event::VideoRequested, event::Completed, event::Failed,
                   event::QueueFinished, event::PendingPostAction, event::PlaySound, event::Notify,
                   event::LeftToBrowser, event::OpenTorrent, event::OpenModel, event::ClipboardUrls, event::Grabber,
                   event::ToolsProgress, event::MediaJob, event::ShowMain, event::ExitRequested> {
  using variant::variant;
  // Inheriting constructors does not bring in the default one, and an implicit one would start as
  // the first alternative, an empty `ItemsAdded`. This starts as `ShowMain`, which has no content.
  CoreEvent() : variant(event::ShowMain{}) {}
};

// Capacity of the event broadcast: a listener further behind loses the oldest events.
inline constexpr std::size_t kEventSlots = 1024;

// A new event needs its struct, its place in the variant and an entry at the same place here,
// since names are looked up by index; two swapped entries would give each event the other's name.
// A content entry sends the member itself, so `ItemsRemoved` with ids a and b has the payload
// ["a","b"]; a record entry sends an object, such as {"kind":"x"} for `PlaySound`.
constexpr auto json_union(std::type_identity<CoreEvent>) {
  using json::content_variant;
  using json::record_variant;
  using json::unit_variant;
  namespace e = event;
  // `itemsAdded` is the one entry that names a type for writing its content; the other content
  // entries go by their member's own type.
  return json::adjacent_union<CoreEvent>(
      "CoreEvent", "type", "payload", content_variant<store::ListLeavingOutBadPaths<store::DownloadItem>>("itemsAdded", "ItemsAdded",
                                                                           &e::ItemsAdded::items),
      content_variant("itemUpdated", "ItemUpdated", &e::ItemUpdated::item),
      content_variant("itemsRemoved", "ItemsRemoved", &e::ItemsRemoved::ids),
      content_variant("progress", "Progress", &e::Progress::entries),
      content_variant("queuesChanged", "QueuesChanged", &e::QueuesChanged::queues),
      content_variant("categoriesChanged", "CategoriesChanged", &e::CategoriesChanged::categories),
      content_variant("settingsChanged", "SettingsChanged", &e::SettingsChanged::settings),
      content_variant("captureRequested", "CaptureRequested", &e::CaptureRequested::capture),
      content_variant("captureUpdated", "CaptureUpdated", &e::CaptureUpdated::capture),
      record_variant<e::ZipProgress>("zipProgress", "ZipProgress"),
      content_variant("batchRequested", "BatchRequested", &e::BatchRequested::batch),
      content_variant("batchUpdated", "BatchUpdated", &e::BatchUpdated::batch),
      content_variant("videoRequested", "VideoRequested", &e::VideoRequested::video),
      content_variant("completed", "Completed", &e::Completed::item),
      content_variant("failed", "Failed", &e::Failed::item),
      record_variant<e::QueueFinished>("queueFinished", "QueueFinished"),
      record_variant<e::PendingPostAction>("postActionPending", "PendingPostAction"),
      record_variant<e::PlaySound>("playSound", "PlaySound"), record_variant<e::Notify>("notify", "Notify"),
      record_variant<e::LeftToBrowser>("leftToBrowser", "LeftToBrowser"),
      record_variant<e::OpenTorrent>("openTorrent", "OpenTorrent"),
      record_variant<e::OpenModel>("openModel", "OpenModel"),
      content_variant("clipboardUrls", "ClipboardUrls", &e::ClipboardUrls::urls),
      record_variant<e::Grabber>("grabber", "Grabber"),
      record_variant<e::ToolsProgress>("toolsProgress", "ToolsProgress"),
      content_variant("mediaJob", "MediaJob", &e::MediaJob::job), unit_variant<e::ShowMain>("showMain", "ShowMain"),
      unit_variant<e::ExitRequested>("exitRequested", "ExitRequested"));
}

// The variant's `type` name ("itemUpdated").
std::string_view event_type(const CoreEvent& event);

}  // namespace nuvex::core::manager::core
