/*
 * Builds the loopback options and fetches a .torrent link under one overall time bound. The fetch
 * runs on the calling thread while a helper thread turns the caller's stop or the elapsed bound
 * into a single stop token for it.
 */
#include "nuvex-torrent/session/session_options.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/small_fetch.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::torrent {

SessionOptions SessionOptions::loopback() {
  SessionOptions o;
  o.listen_interfaces = "127.0.0.1:0";
  o.dht = false;
  o.local_discovery = false;
  o.upnp = false;
  o.natpmp = false;
  o.dht_bootstrap_nodes = "";
  o.connections_per_address = true;
  o.utp = false;
  o.reconnect_delay = std::chrono::seconds(1);
  return o;
}

std::expected<std::string, std::string> fetch_torrent_link(const std::string& url, std::uint64_t limit,
                                                           std::stop_token stop) {
  auto lower = text::ascii_lower(url.substr(0, 8));
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    return std::unexpected("a torrent link must be http or https: " + url);
  }
  engine::http::HttpDefaults defaults;
  defaults.connect_timeout = kTorrentLinkTimeout;
  defaults.read_timeout = kTorrentLinkTimeout;
  engine::records::DownloadRequest request;
  request.url = url;
  // The whole fetch within the bound, not only each connect or read: a stop of the caller's or
  // the deadline ends it.
  std::stop_source bounded;
  std::jthread deadline([&bounded, stop](std::stop_token done) {
    std::mutex mutex;
    std::condition_variable_any wake;
    // Registered before the mutex is locked: if `stop` has already fired, the callback runs right
    // here and locks the mutex itself.
    std::stop_callback on_stop(stop, [&] {
      std::lock_guard guard(mutex);
      wake.notify_all();
    });
    std::unique_lock lock(mutex);
    wake.wait_for(lock, done, kTorrentLinkTimeout, [&] { return stop.stop_requested(); });
    // `done` alone means the fetch ended by itself, so the token stays unfired and no timeout is
    // reported.
    if (!done.stop_requested() || stop.stop_requested()) bounded.request_stop();
  });
  auto fetched = engine::http::fetch_small(defaults, request, limit, bounded.get_token());
  const bool timed_out = bounded.stop_requested() && !stop.stop_requested();
  deadline.request_stop();
  if (timed_out) return std::unexpected("the torrent link did not answer within 30 s: " + url);
  if (!fetched) return std::unexpected(engine::records::short_text(fetched.error()));
  return std::move(fetched->body);
}

}  // namespace nuvex::torrent
