#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/shape.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/rows.hpp"

// The JSON forms in which the store's records leave the back end (core events, command results,
// the headless harness). An item is written without its `resume` record, and its `request`
// without the members the store seals; the `request` key is left out when the item has none.
namespace nuvex::core::store {

constexpr auto json_enum(std::type_identity<DownloadStatus>) {
  using S = DownloadStatus;
  return json::enumeration<S>("DownloadStatus", {{S::idle, "idle"},
                                                 {S::queued, "queued"},
                                                 {S::connecting, "connecting"},
                                                 {S::downloading, "downloading"},
                                                 {S::retrying, "retrying"},
                                                 {S::paused, "paused"},
                                                 {S::processing, "processing"},
                                                 {S::completed, "completed"},
                                                 {S::failed, "failed"}});
}

// The kind by its stored name; an unknown name reads as http, as the store reads it.
struct DownloadKindCodec {
  static json::Status read(json::Input& in, engine::records::DownloadKind& out);
  static json::Status write(json::Output& out, engine::records::DownloadKind v) {
    out.string(v.name());
    return {};
  }
  static json::shape::Shape shape(json::shape::Catalog& c);
};

// A stored request, written with its sealed members dropped.
struct ShownRequestCodec {
  static json::Status read(json::Input& in, std::optional<json::Value>& out);
  static json::Status write(json::Output& out, const std::optional<json::Value>& v);
};

// Whether every path of the item can be written (is UTF-8).
bool paths_are_utf8(const DownloadItem& item);

// Logs at warn that the `record` with this id was left out of a list for a path that is not UTF-8.
void log_left_out(std::string_view record, std::string_view id);

// A list in which a record whose path cannot be written is left out (logged with its id), so one
// bad path never empties a whole list; read as any list. T has an `id` and a `paths_are_utf8`
// overload; a single record with such a path still fails its write.
template <typename T>
struct ListLeavingOutBadPaths {
  static json::Status read(json::Input& in, std::vector<T>& out) { return json::Codec<std::vector<T>>::read(in, out); }
  static json::Status write(json::Output& out, const std::vector<T>& v) {
    out.begin_array();
    for (const T& e : v) {
      if (!paths_are_utf8(e)) {
        log_left_out(json::Codec<T>::descriptor.name, e.id);
        continue;
      }
      NUVEX_JSON_TRY(json::Codec<T>::write(out, e));
    }
    out.end_array();
    return {};
  }
};

constexpr auto json_record(std::type_identity<DownloadItem>) {
  using json::field;
  using D = DownloadItem;
  return json::record<D>(
      "DownloadItem", field("id", &D::id), field<DownloadKindCodec>("kind", &D::kind), field("url", &D::url),
      field("finalUrl", &D::final_url), field("fileName", &D::file_name), field("saveDir", &D::save_dir),
      field("size", &D::size), field("downloaded", &D::downloaded), field("status", &D::status),
      field("error", &D::error), field("category", &D::category), field("queueId", &D::queue_id),
      field("description", &D::description), field("referer", &D::referer), field("addedAt", &D::added_at),
      field("lastTryAt", &D::last_try_at), field("finishedAt", &D::finished_at), field("resumable", &D::resumable),
      field("relayCompatible", &D::relay_compatible), field("connections", &D::connections),
      field("speedLimit", &D::speed_limit), field("checksum", &D::checksum), field("trashed", &D::trashed),
      field("position", &D::position), field("mirrors", &D::mirrors), field("grabberProject", &D::grabber_project),
      field<ShownRequestCodec>("request", &D::request).omitted_when_absent(), field("media", &D::media));
}

constexpr auto json_record(std::type_identity<Queue>) {
  using json::field;
  return json::record<Queue>("Queue", field("id", &Queue::id), field("name", &Queue::name),
                             field("maxConcurrent", &Queue::max_concurrent), field("speedLimit", &Queue::speed_limit),
                             field("position", &Queue::position), field("builtin", &Queue::builtin),
                             field("schedule", &Queue::schedule), field("running", &Queue::running));
}

constexpr auto json_record(std::type_identity<Category>) {
  using json::field;
  return json::record<Category>("Category", field("id", &Category::id), field("name", &Category::name),
                                field("icon", &Category::icon), field("extensions", &Category::extensions),
                                field("saveDir", &Category::save_dir), field("builtin", &Category::builtin),
                                field("position", &Category::position));
}

constexpr auto json_record(std::type_identity<GrabberProject>) {
  using json::field;
  using G = GrabberProject;
  return json::record<G>("GrabberProject", field("id", &G::id), field("name", &G::name), field("config", &G::config),
                         field("results", &G::results), field("createdAt", &G::created_at),
                         field("updatedAt", &G::updated_at));
}

}  // namespace nuvex::core::store
