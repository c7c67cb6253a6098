#include <fmt/format.h>

#include <string>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/torrent_link.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/extension_handoffs.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/quick_probe_link.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"

// The extension's "download" request: a download the browser was about to make, taken over.
namespace nuvex::core::manager::capture::detail {

namespace {

using core::kLogTarget;

// The host of an address alone (never the whole address, which may carry a token); empty when it
// does not parse or has none.
std::string host_of(std::string_view address) {
  auto parsed = url::Url::parse(address);
  return parsed ? parsed->hostname() : std::string();
}

// The suggested name's last part after '/' or '\'; with a MIME type its extension when it has none.
std::optional<std::string> suggested_name(const json::Value& request) {
  auto name = text_field(request, "filename");
  if (!name) return std::nullopt;
  if (const auto cut = name->find_last_of("/\\"); cut != std::string::npos) name->erase(0, cut + 1);
  if (auto mime = text_field(request, "mime")) {
    if (auto with_extension = engine::naming::add_extension_for_mime(*name, mime)) return with_extension;
  }
  return name;
}

// The download the request describes. The address after the browser's redirects replaces `url`,
// and its cookies the others, only when both are given.
NewDownload download_of(const json::Value& request, std::string address) {
  const auto final_url = text_field(request, "finalUrl");
  const auto final_url_cookies = text_field(request, "finalUrlCookies");
  const bool after_redirects = final_url && final_url_cookies;
  NewDownload download;
  download.url = after_redirects ? *final_url : std::move(address);
  download.size = nonzero_count_field(request, "fileSize");
  download.headers = header_list(request, "headers");
  download.file_name = suggested_name(request);
  download.referer = text_field(request, "referrer");
  if (!download.referer) download.referer = text_field(request, "pageUrl");
  download.cookies = after_redirects ? final_url_cookies : text_field(request, "cookies");
  download.user_agent = text_field(request, "userAgent");
  download.method = text_field(request, "method");
  download.body = text_field(request, "postData");
  return download;
}

json::Value not_taken(std::string_view reason) {
  return ok_reply({{"accepted", json::Value(false)}, {"reason", json::Value(reason)}});
}

}  // namespace

json::Value take_download(core::Core& core, const json::Value& request, std::int64_t) {
  const auto url = text_field(request, "url");
  log::info(kLogTarget, fmt::format("browser download request from {}", url ? host_of(*url) : std::string()));
  auto address = url ? url : text_field(request, "finalUrl");
  if (!address) return error_reply(kBadRequest, "missing url");

  NewDownload download = download_of(request, std::move(*address));
  const settings::Settings settings = core.settings();

  if (download.is_get() && names_hub_repository(download, settings)) {
    core.emit(core::event::OpenModel{download.url});
    return ok_reply({{"accepted", json::Value(true)}});
  }

  jobs::LinkCheck check = quick_probe_link(core, download, settings);

  if (check && !check->has_value() && check->error().browser_only) {
    log::info(kLogTarget, fmt::format("left to the browser: {}", check->error().message));
    core.emit(core::event::LeftToBrowser{host_of(download.url)});
    return not_taken("browserOnly");
  }

  // The extension waits until its deadline; past it the browser has gone on with the download.
  if (const auto deadline = signed_integer_field(request, "deadline"); deadline && core.unix_now_ms() > *deadline) {
    log::info(kLogTarget, "the browser stopped waiting; the download is left to it");
    return not_taken("late");
  }

  if (download.is_get() && nuvex::core::capture::is_torrent_link(download.url)) {
    std::optional<StartMode> mode;
    if (!settings.general.show_capture_dialog) mode = extension_start_mode(settings);
    hand_torrent_link_on(core, std::move(download), std::move(mode));
    return ok_reply({{"accepted", json::Value(true)}});
  }

  if (settings.general.show_capture_dialog &&
      !(settings.general.skip_dialog_for_categorized && core.capture().is_categorized(download, check))) {
    return accepted_reply(hold_for_capture_window(core, std::move(download), std::move(check)));
  }
  return add_at_once(core, std::move(download), settings);
}

}  // namespace nuvex::core::manager::capture::detail
