#pragma once

#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/records/playlist_place.hpp"

namespace nuvex::core::manager::capture {

// What a video download is made of before it is probed.
struct VideoDownloadParts {
  std::string page_url;
  json::Value choice;   // the chosen Choice as the window sent it
  json::Value options;  // the output options as the window sent it
  json::Value context;  // cookies, user agent and referrer for the video tool; null for none
  std::optional<std::string> title;
  std::optional<std::string> thumbnail;
  std::optional<double> duration;
  std::optional<engine::records::PlaylistPlace> place;
};

// The download of one video, a pure function of its parts and the settings: kind video, the page
// as address; the name the settings' video.fileTemplate renders from the title (else "Video"),
// the id the address carries and the place, made safe, then "." and the choice's output format;
// the category "music" for an audio choice, else "video"; the stored request {choice, context,
// options, pageUrl[, playlist]}; the media description (title, thumbnail, duration, the choice's
// label as quality, the page's host as site, the page, the place's index). The browser's cookies,
// user agent and referrer travel only inside the request's context.
NewDownload video_new_download(const settings::Settings& settings, const VideoDownloadParts& parts);

// The context the video tool gets from a browser: {"cookies", "referer" (the page), "userAgent"},
// null where the browser gave none.
json::Value browser_context_value(const nuvex::core::capture::BrowserContext& browser, std::string_view page_url);

}  // namespace nuvex::core::manager::capture
