#include <string>

#include "nuvex-core/capture/title_names.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::capture {

namespace {

namespace capture_rules = nuvex::core::capture;
using engine::records::DownloadKind;

// "hls" and "dash" fix the kind; any other text leaves it to the address.
DownloadKind stream_kind(const capture_rules::SniffedStream& stream) {
  if (stream.kind == "dash") return DownloadKind::dash;
  if (stream.kind == "hls") return DownloadKind::hls;
  return DownloadKind::from_url(stream.url);
}

void drop_trailing(std::string& text, std::string_view suffix) {
  while (text.size() >= suffix.size() && std::string_view(text).substr(text.size() - suffix.size()) == suffix) {
    text.resize(text.size() - suffix.size());
  }
}

// An HLS or DASH stream is remuxed into an MP4 file: the title (else the address's name) without
// its manifest endings (exact case), sanitized, plus ".mp4".
std::string manifest_file_name(const capture_rules::StreamArgs& args) {
  std::string base = args.title ? *args.title : capture_rules::file_name_from_url(args.stream.url);
  drop_trailing(base, ".m3u8");
  drop_trailing(base, ".mpd");
  return engine::naming::sanitize_file_name(base) + ".mp4";
}

std::string stream_file_name(const capture_rules::StreamArgs& args, DownloadKind kind) {
  if (kind == DownloadKind::hls || kind == DownloadKind::dash) return manifest_file_name(args);
  if (args.title) {
    if (auto named = capture_rules::stream_file_name_from_title(*args.title, args.stream.url, args.stream.mime)) {
      return *named;
    }
  }
  return capture_rules::file_name_from_url(args.stream.url);
}

}  // namespace

std::expected<store::DownloadItem, std::string> CaptureFlow::add_stream(const capture_rules::StreamArgs& args,
                                                                        std::optional<std::string> queue_id) {
  NewDownload download;
  download.url = args.stream.url;
  download.kind = stream_kind(args.stream);
  download.file_name = stream_file_name(args, *download.kind);
  download.size = args.stream.size;
  download.referer = args.page_url;
  if (args.title || args.stream.label || args.page_url) {
    video::records::MediaInfo media;
    media.title = args.title;
    media.quality = args.stream.label;
    media.page_url = args.page_url;
    download.media = std::move(media);
  }
  const StartMode mode =
      queue_id ? StartMode{start_mode::Queue{std::move(*queue_id)}} : StartMode{start_mode::Now{}};
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(download));
  auto added = core_.add_items(std::move(downloads), mode);
  if (!added) return std::unexpected(added.error());
  if (added->empty()) return std::unexpected(std::string("nothing added"));
  return added->back();
}

}  // namespace nuvex::core::manager::capture
