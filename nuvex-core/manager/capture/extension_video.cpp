#include <optional>
#include <string>
#include <utility>

#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/capture/server_given_name.hpp"
#include "nuvex-core/capture/title_names.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/detail/referer_split.hpp"
#include "nuvex-core/manager/capture/extension_handoffs.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/quick_probe_link.hpp"
#include "nuvex-core/manager/capture/video_new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

// The extension's "video" request: a video of the page in a format picked in the extension's menu,
// the first stream the extension found on the page, or the page for the video window.
namespace nuvex::core::manager::capture::detail {

namespace {

namespace rules = nuvex::core::capture;
using engine::records::DownloadKind;

std::string string_or(const json::Value& object, std::string_view key, std::string fallback) {
  const json::Value* value = object.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  return text != nullptr ? *text : std::move(fallback);
}

std::optional<std::string> string_at(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  if (value == nullptr || value->as_string() == nullptr) return std::nullopt;
  return *value->as_string();
}

// ---- The chosen format ----------------------------------------------------------------------

// What a format picked from an earlier probe of the page comes with.
struct ChosenFormat {
  json::Value choice;  // the probe's choice with the id, else {"id": id}
  std::optional<std::string> title;
  std::optional<std::string> thumbnail;
  std::optional<double> duration;
};

// The page's probe is read after the entries too old to keep are dropped, so a probe kept
// 1800 s or longer never names the format.
ChosenFormat chosen_format(core::Core& core, const std::string& page, const std::string& format_id,
                           std::optional<std::string> title) {
  ChosenFormat chosen{json::Value(json::Object{{"id", json::Value(format_id)}}), std::move(title), {}, {}};
  auto kept = core.probe_cache().recent(page);
  if (!kept) return chosen;
  const json::Value probe = core.refresh_probe_choices(std::move(*kept));
  if (const json::Value* choices = probe.find("choices"); choices != nullptr && choices->as_array() != nullptr) {
    for (const json::Value& choice : *choices->as_array()) {
      if (choice.is_object() && string_at(choice, "id") == format_id) {
        chosen.choice = choice;
        break;
      }
    }
  }
  if (!chosen.title) chosen.title = string_at(probe, "title");
  chosen.thumbnail = string_at(probe, "thumbnail");
  if (const json::Value* duration = probe.find("duration"); duration != nullptr && duration->is_number()) {
    if (const double* f = duration->as_f64()) chosen.duration = *f;
    else if (const std::uint64_t* u = duration->as_u64()) chosen.duration = static_cast<double>(*u);
    else if (const std::int64_t* i = duration->as_i64()) chosen.duration = static_cast<double>(*i);
  }
  return chosen;
}

// The chosen format added at once: the video download of the page with the probe's choice (or the
// id alone), no output options and the browser's context.
json::Value add_chosen_format(core::Core& core, const settings::Settings& settings, const std::string& page,
                              ChosenFormat chosen, json::Value context) {
  NewDownload download = video_new_download(
      settings, VideoDownloadParts{page, std::move(chosen.choice), json::Value(), std::move(context), std::move(chosen.title),
                                   std::move(chosen.thumbnail), chosen.duration, std::nullopt});
  return add_at_once(core, std::move(download), settings);
}

json::Value take_chosen_format(core::Core& core, const json::Value& request, const std::string& page,
                               const std::string& format_id, const rules::BrowserContext& browser) {
  ChosenFormat chosen = chosen_format(core, page, format_id, text_field(request, "title"));
  json::Value context = browser_context_value(browser, page);
  const settings::Settings settings = core.settings();
  if (settings.general.show_capture_dialog) {
    return accepted_reply(core.open_video_url(page, std::move(chosen.title), {}, format_id, browser).id);
  }
  return add_chosen_format(core, settings, page, std::move(chosen), std::move(context));
}

// ---- The first stream -------------------------------------------------------------------------

// A stream as the extension found it; its keys are read as they are (an empty string counts).
struct FoundStream {
  std::string url;
  std::string kind;  // "hls", "dash", "direct" or another text
  rules::HeaderPairs headers;
  std::optional<std::uint64_t> variant_index;
  std::optional<std::string> mime;
  std::optional<std::uint64_t> size;
  std::optional<std::string> quality;

  bool direct() const { return kind == "direct"; }
  DownloadKind download_kind() const {
    if (kind == "hls") return DownloadKind::hls;
    if (kind == "dash") return DownloadKind::dash;
    return DownloadKind::http;
  }
};

FoundStream found_stream(const json::Value& element) {
  FoundStream stream;
  stream.url = string_or(element, "url", "");
  stream.kind = string_or(element, "kind", "direct");
  stream.headers = header_list(element, "headers");
  stream.variant_index = count_field(element, "variantIndex");
  stream.mime = string_at(element, "mime");
  stream.size = count_field(element, "size");
  stream.quality = string_at(element, "quality");
  return stream;
}

// The name the stream is offered under: a direct stream's by its title, address and type; any
// other stream is joined into an MP4 file named by its title.
std::optional<std::string> suggested_name(const FoundStream& stream, const std::optional<std::string>& title) {
  if (!title) return std::nullopt;
  if (stream.direct()) return rules::stream_file_name_from_title(*title, stream.url, stream.mime);
  return engine::naming::sanitize_file_name(*title) + ".mp4";
}

// A direct file's own server may name it better than the page's title: a name the response gives
// that neither address gives wins.
std::string direct_file_name(core::Core& core, const NewDownload& download, const settings::Settings& settings,
                             std::string suggested) {
  jobs::LinkCheck check = quick_probe_link(core, download, settings);
  if (check && check->has_value()) {
    const jobs::ProbeFacts& facts = **check;
    if (rules::is_server_given_name({facts.final_url, facts.file_name, facts.content_type}, download.url)) {
      return engine::naming::sanitize_file_name(facts.file_name);
    }
  }
  return suggested;
}

json::Value take_first_stream(core::Core& core, const json::Value& request, const std::string& page,
                              const json::Value& element, const rules::BrowserContext& browser) {
  const FoundStream stream = found_stream(element);
  if (stream.url.empty()) return error_reply(kBadRequest, "missing url");
  const auto title = text_field(request, "title");
  RefererSplit split = split_referer(stream.headers);
  const std::optional<std::string> suggested = suggested_name(stream, title);

  NewDownload download;
  download.url = stream.url;
  download.size = stream.size;
  download.headers = std::move(split.headers);
  download.referer = split.referer ? std::move(split.referer) : std::optional(page);
  download.cookies = browser.cookies;
  download.user_agent = browser.user_agent;
  video::records::MediaInfo media;
  media.title = title;
  media.quality = stream.quality;
  media.page_url = page;
  download.media = std::move(media);
  if (stream.variant_index) download.variant = engine::records::variant_selection::Index{*stream.variant_index};
  download.conflict = settings::ConflictAction::rename;
  download.kind = stream.download_kind();
  if (!stream.direct()) download.file_name = suggested;
  const settings::Settings settings = core.settings();

  if (settings.general.show_capture_dialog) {
    std::optional<std::string> fallback = stream.direct() ? suggested : std::nullopt;
    return accepted_reply(
        core.add_url(std::move(download), rules::CaptureSource::browser, std::nullopt, std::move(fallback)).id);
  }
  if (stream.direct() && suggested) download.file_name = direct_file_name(core, download, settings, *suggested);
  return add_at_once(core, std::move(download), settings);
}

}  // namespace

json::Value take_video(core::Core& core, const json::Value& request, std::int64_t) {
  const auto page = text_field(request, "pageUrl");
  if (!page) return error_reply(kBadRequest, "missing pageUrl");
  const rules::BrowserContext browser{text_field(request, "cookies"), text_field(request, "userAgent")};
  if (const auto format_id = text_field(request, "formatId")) {
    return take_chosen_format(core, request, *page, *format_id, browser);
  }
  const json::Value* streams = request.find("streams");
  if (streams != nullptr && streams->as_array() != nullptr && !streams->as_array()->empty()) {
    return take_first_stream(core, request, *page, streams->as_array()->front(), browser);
  }
  core.open_video_url(*page, text_field(request, "title"), {}, std::nullopt, browser);
  return ok_reply({{"accepted", json::Value(true)}});
}

}  // namespace nuvex::core::manager::capture::detail
