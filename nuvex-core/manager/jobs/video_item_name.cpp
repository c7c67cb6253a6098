/*
 * Renames a video item once its real details are known, provided its present name is still the one
 * rendered from placeholder details. The old name is taken apart into numbering, rendered
 * template, section label and extension; the template is rendered again with the new details and
 * the other parts are put back around it. Any mismatch on the way returns the item untouched.
 */
#include "nuvex-core/manager/jobs/video_item_name.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/minimal_video_info.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-video/records/section_label.hpp"
#include "nuvex-video/template/field_names.hpp"
#include "nuvex-video/template/output_name.hpp"

namespace nuvex::core::manager::jobs {

namespace {

using video::records::VideoInfo;

// A template naming only these fields renders the same from the placeholder details as from the
// probe's.
bool simple_template(std::string_view template_text) {
  constexpr std::array<std::string_view, 4> kSimple = {"id", "ext", "title", "fulltitle"};
  // A template without any field also counts as simple, since the check holds for an empty list.
  const std::vector<std::string> names = video::templating::template_field_names(template_text);
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return std::find(kSimple.begin(), kSimple.end(), name) != kSimple.end();
  });
}

// The entry's place in its playlist, as the add path stored it under the request's "playlist";
// else the media's index alone.
engine::records::PlaylistPlace place_of(const store::DownloadItem& item, const video::records::MediaInfo& media) {
  if (item.request && item.request->is_object()) {
    if (const json::Value* stored = item.request->find(engine::records::playlist_place_key)) {
      // A stored place that cannot be read is passed over, leaving the media's index as the only
      // detail.
      if (auto place = engine::records::PlaylistPlace::from_value(*stored)) return std::move(*place);
    }
  }
  engine::records::PlaylistPlace place;
  place.index = media.playlist_index;
  return place;
}

// Old and new names must both be made here: the comparison with the present name works only if the
// same cleaning was applied to each.
std::string rendered_name(std::string_view template_text, const VideoInfo& info, std::string_view ext) {
  return engine::naming::sanitize_file_name(video::templating::normalize_output_template(template_text, info, ext));
}

// Empty, or ASCII digits followed by " - " (the playlist numbering).
bool numbering_prefix(std::string_view prefix) {
  if (prefix.empty()) return true;
  if (!prefix.ends_with(" - ")) return false;
  const std::string_view digits = prefix.substr(0, prefix.size() - 3);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

store::DownloadItem refresh_video_item_name(VideoItemNames& names, const store::DownloadItem& item,
                                            const VideoInfo& video, const settings::Settings& settings,
                                            std::string_view page_url) {
  const video::records::MediaInfo media = item.media.value_or(video::records::MediaInfo{});
  // A title made only of white space counts as none and does not replace the placeholder.
  const bool retitle = !media.title && !text::trim(video.title).empty();
  const std::string& template_text = settings.video.file_template;
  const bool rich = !simple_template(template_text);
  // Once bytes have arrived the name stays, whatever the probe says.
  if ((!retitle && !rich) || item.downloaded != 0) return item;

  const VideoInfo placeholder = capture::minimal_video_info(media.title.value_or("Video"), page_url, place_of(item, media));

  const std::optional<std::string_view> raw_ext = capture::name_extension(item.file_name);
  const std::optional<std::string> ext = raw_ext ? std::optional(text::to_valid_utf8(*raw_ext)) : std::nullopt;
  // The stem is made valid UTF-8 first, so that it can be compared with rendered text and joined
  // to it.
  std::string stem = text::to_valid_utf8(capture::name_stem(item.file_name).value_or(std::string_view()));
  std::string suffix;
  if (media.section) {
    const std::string label = video::records::section_label(*media.section);
    // The label is cut off before the comparison, because the template's output stands in front of
    // it; it is added again at the end.
    if (stem.ends_with(label)) {
      stem.resize(stem.size() - label.size());
      suffix = label;
    }
  }
  const std::string_view ext_text = ext ? std::string_view(*ext) : std::string_view();
  const std::string old_name = rendered_name(template_text, placeholder, ext_text);
  // If the template renders to "Video", the file "03 - Video.mp4" leaves the prefix "03 - ", and a
  // probed title "Intro" gives "03 - Intro.mp4". A file named "My Video.mp4" leaves "My ", which
  // is no numbering, so the user's name stays.
  if (!stem.ends_with(old_name)) return item;
  const std::string_view prefix = std::string_view(stem).substr(0, stem.size() - old_name.size());
  if (!numbering_prefix(prefix)) return item;

  const std::string new_title = media.title.value_or(video.title);
  VideoInfo values;
  if (rich) {
    values = video;
    // The playlist fields come from the stored place, as the page was probed as a single video and
    // the item's place in its list is known from the request.
    values.playlist_title = placeholder.playlist_title;
    values.playlist_index = placeholder.playlist_index;
    values.last_playlist_index = placeholder.last_playlist_index;
  } else {
    values = placeholder;
  }
  // Set last, so that a title the media already has wins over the probe's in both cases.
  values.title = new_title;
  std::string new_name = std::string(prefix) + rendered_name(template_text, values, ext_text) + suffix;
  if (ext) new_name += "." + *ext;
  // An unchanged name still has to be stored when the title is new.
  if (new_name == item.file_name && !retitle) return item;
  (void)names.apply_video_info(item.id, new_name, retitle, video);
  // Read back so that the caller goes on with what was stored, not with the name asked for.
  return names.item(item.id).value_or(item);
}

}  // namespace nuvex::core::manager::jobs
