/*
 * Gives callers of the Core one set of methods for links, streams, batches, torrents and video
 * pages, while the waiting additions themselves live in the flow that capture() returns. An open
 * or add call for something a window must answer hands back a pending record; later get, cancel
 * and confirm calls find it by its id, and a confirm turns it into download items. Operations that
 * can fail return their message as the error of a std::expected. Only video_request_context puts
 * its result together here.
 */
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-video/records/request_context.hpp"

// The Core's capture operations, each forwarded to its capture flow. Here, in the flow's area, so
// that the Core's own library never needs this one.
namespace nuvex::core::manager::core {

namespace capture_rules = nuvex::core::capture;

std::expected<store::DownloadItem, std::string> Core::add_stream(const capture_rules::StreamArgs& args,
                                                                 std::optional<std::string> queue_id) {
  return capture().add_stream(args, std::move(queue_id));
}

// The result can hold fewer entries than were passed in, since an address is kept once: three
// entries of which two share an address come back as two.
capture_rules::PendingBatch Core::open_batch(std::string title, std::optional<std::string> page_url,
                                             std::vector<capture_rules::BatchEntry> entries) {
  return capture().open_batch(std::move(title), std::move(page_url), std::move(entries));
}

std::expected<capture_rules::PendingBatch, std::string> Core::batch_from_pattern(std::string_view pattern) {
  return capture().batch_from_pattern(pattern);
}

std::optional<capture_rules::PendingBatch> Core::get_batch(std::string_view id) const { return capture().get_batch(id); }

// Returns without waiting for the probes. The flow checks that the batch exists before it claims
// the id, so a call for an unknown id does not use up the one run that a batch gets.
void Core::probe_batch_sizes(std::string_view id) { capture().probe_batch_sizes(id); }

void Core::cancel_batch(std::string_view id) { capture().cancel_batch(id); }

std::expected<std::vector<store::DownloadItem>, std::string> Core::confirm_batch(
    const capture::BatchDecision& decision) {
  return capture().confirm_batch(decision);
}

std::expected<store::DownloadItem, std::string> Core::add_torrent(const capture::TorrentAddition& torrent) {
  return capture().add_torrent(torrent);
}

capture_rules::PendingVideo Core::open_video_url(std::string page_url, std::optional<std::string> title,
                                                 std::vector<capture_rules::SniffedStream> streams,
                                                 std::optional<std::string> preselected,
                                                 std::optional<capture_rules::BrowserContext> context) {
  return capture().open_video_url(std::move(page_url), std::move(title), std::move(streams), std::move(preselected),
                                  std::move(context));
}

std::optional<capture_rules::PendingVideo> Core::get_video(std::string_view id) const { return capture().get_video(id); }

// Collects the headers a request for this page should carry, from the pending video request of the
// same page. With no such request every field keeps its default, the referer included.
video::records::RequestContext Core::video_request_context(std::string_view page_url) const {
  video::records::RequestContext context;
  auto pending = capture().video_for_page(page_url);
  if (!pending) return context;
  context.referer = std::string(page_url);
  // A request that came without a browser context still yields the referer set above; only cookies
  // and user agent depend on it.
  if (pending->context) {
    context.cookies = pending->context->cookies;
    context.user_agent = pending->context->user_agent;
  }
  return context;
}

void Core::cancel_video(std::string_view id) { capture().cancel_video(id); }

std::expected<std::vector<store::DownloadItem>, std::string> Core::confirm_video(const capture::VideoDecision& decision) {
  return capture().confirm_video(decision);
}

std::expected<std::size_t, std::string> Core::import_list(std::string_view text) { return capture().import_list(text); }

// The capture returned is a snapshot. What a background probe finds later goes to the stored entry
// and out with CaptureUpdated, so a caller that needs the size or final name must listen for that
// or ask get_capture again.
capture_rules::PendingCapture Core::add_url(capture::NewDownload addition, capture_rules::CaptureSource source,
                                            std::optional<capture::ProbeOutcome> outcome,
                                            std::optional<std::string> fallback_name) {
  return capture().add_url(std::move(addition), source, std::move(outcome), std::move(fallback_name));
}

std::optional<capture_rules::PendingCapture> Core::get_capture(std::string_view id) const {
  return capture().get_capture(id);
}

void Core::cancel_capture(std::string_view id) { capture().cancel_capture(id); }

void Core::reprobe_capture(std::string_view id, std::optional<std::string> username,
                           std::optional<std::string> password) {
  capture().reprobe_capture(id, std::move(username), std::move(password));
}

std::expected<store::DownloadItem, std::string> Core::confirm_capture(const capture::CaptureDecision& decision) {
  return capture().confirm_capture(decision);
}

std::expected<std::string, std::string> Core::confirm_capture_silently(std::string_view id) {
  return capture().confirm_capture_silently(id);
}

// The items returned can be fewer than the links, because video-site pages become pending video
// requests and give no item yet.
std::expected<std::vector<store::DownloadItem>, std::string> Core::add_copied_links(
    const std::vector<std::string>& links) {
  return capture().add_copied_links(links);
}

}  // namespace nuvex::core::manager::core
