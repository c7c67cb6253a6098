#include "nuvex-core/manager/capture/video_new_download.hpp"

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/minimal_video_info.hpp"
#include "nuvex-core/manager/jobs/video_options.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-video/template/output_name.hpp"

namespace nuvex::core::manager::capture {

namespace {

const std::string* text_member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr ? value->as_string() : nullptr;
}

std::optional<std::string> page_host(const std::string& page_url) {
  auto url = url::Url::parse(page_url);
  if (!url) return std::nullopt;
  std::string host = url->hostname();
  if (host.empty()) return std::nullopt;
  return host;
}

}  // namespace

NewDownload video_new_download(const settings::Settings& settings, const VideoDownloadParts& parts) {
  video::records::MediaInfo media;
  media.title = parts.title;
  media.thumbnail = parts.thumbnail;
  media.duration = parts.duration;
  if (const std::string* label = text_member(parts.choice, "label")) media.quality = *label;
  media.site = page_host(parts.page_url);
  media.page_url = parts.page_url;
  if (parts.place) media.playlist_index = parts.place->index;

  const std::string format = jobs::output_format_for_choice(parts.choice, parts.options, settings);
  const auto info = nuvex::core::capture::minimal_video_info(parts.title.value_or("Video"), parts.page_url, parts.place);
  const std::string stem = video::templating::normalize_output_template(settings.video.file_template, info, format);

  json::Object request{{"pageUrl", json::Value(parts.page_url)},
                       {"choice", parts.choice},
                       {"options", parts.options},
                       {"context", parts.context}};
  if (parts.place) request.emplace(std::string(engine::records::playlist_place_key), parts.place->to_value());

  const std::string* kind = text_member(parts.choice, "kind");
  NewDownload download;
  download.url = parts.page_url;
  download.kind = engine::records::DownloadKind::video;
  download.file_name = engine::naming::sanitize_file_name(stem) + "." + format;
  download.category = kind != nullptr && *kind == "audio" ? "music" : "video";
  download.request = json::Value(std::move(request));
  download.media = std::move(media);
  return download;
}

json::Value browser_context_value(const nuvex::core::capture::BrowserContext& browser, std::string_view page_url) {
  return json::Value(json::Object{{"cookies", browser.cookies ? json::Value(*browser.cookies) : json::Value()},
                                  {"referer", json::Value(page_url)},
                                  {"userAgent", browser.user_agent ? json::Value(*browser.user_agent) : json::Value()}});
}

}  // namespace nuvex::core::manager::capture
