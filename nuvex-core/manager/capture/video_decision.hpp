#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/shape.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-video/records/section.hpp"

namespace nuvex::core::manager::capture {

// One playlist entry the video window chose: its address, its title (none when blank) and its
// 1-based place in the playlist.
struct VideoEntry {
  std::string url;
  std::optional<std::string> title;
  std::optional<std::uint32_t> index;
  bool operator==(const VideoEntry&) const = default;
};

constexpr auto json_record(std::type_identity<VideoEntry>) {
  using json::field;
  using E = VideoEntry;
  return json::record<E>("VideoEntry", field("url", &E::url), field("title", &E::title), field("index", &E::index));
}

// An entry as the window sends it: a bare address text, or the object form. Read by trying a text,
// then an object; anything else is refused with "data did not match any variant of untagged enum
// VideoEntryIn". Written back in the form it came in.
struct VideoEntryIn : std::variant<std::string, VideoEntry> {
  using variant::variant;
  // The entry: a bare address has no title and no index; an object's blank title (white space
  // only) becomes none, any other is kept as given.
  VideoEntry into_entry() const;
};

// What the user chose in the video window: one video (no entries) or the chosen entries of a
// playlist. Every key may be missing and takes the default; the array form holds the values in
// field order (at most 14). Null is refused for `entries`, `mode` and `oneAtATime`; for `choice`,
// `options` and `context` (raw JSON passed on) it means none.
struct VideoDecision {
  std::string capture_id;
  std::string page_url;
  json::Value choice;
  json::Value options;
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> title;
  std::optional<std::string> thumbnail;
  std::optional<double> duration;
  std::vector<VideoEntryIn> entries;
  StartMode mode{start_mode::Now{}};
  json::Value context;  // null: the pending request's
  bool one_at_a_time = false;
  std::optional<video::records::Section> section;
  std::optional<std::string> file_name;
};

constexpr auto json_record(std::type_identity<VideoDecision>) {
  using json::field;
  using D = VideoDecision;
  return json::record<D>("VideoDecision", field("captureId", &D::capture_id), field("pageUrl", &D::page_url),
                         field("choice", &D::choice), field("options", &D::options), field("saveDir", &D::save_dir),
                         field("title", &D::title), field("thumbnail", &D::thumbnail), field("duration", &D::duration),
                         field("entries", &D::entries), field("mode", &D::mode), field("context", &D::context),
                         field("oneAtATime", &D::one_at_a_time), field("section", &D::section),
                         field("fileName", &D::file_name))
      .defaulted();
}

}  // namespace nuvex::core::manager::capture

namespace nuvex::json {

template <>
struct Codec<core::manager::capture::VideoEntryIn> {
  static Status read(Input& in, core::manager::capture::VideoEntryIn& out);
  static Status write(Output& out, const core::manager::capture::VideoEntryIn& v);
  // A text or a VideoEntry, untagged.
  static shape::Shape shape(shape::Catalog& c);
};

}  // namespace nuvex::json
