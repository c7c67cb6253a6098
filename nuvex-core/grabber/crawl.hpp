#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "nuvex-core/grabber/grabber_event.hpp"
#include "nuvex-engine/http/client/http_client.hpp"

namespace nuvex::url {
class Url;
}

// The site grabber's crawl: breadth-first from the start page within the scope, the depth and
// the page budget, reporting pages, found files and failures as GrabberEvent values.
namespace nuvex::core::grabber {

// Raised to ask a crawl to end; read before each batch.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

// The browser user agent of requests when a project names none.
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/141.0.0.0 "
    "Safari/537.36";
// Limits of the crawl: each whole request, the pages of one batch, a page body.
inline constexpr std::chrono::seconds kPageRequestLimit{30};
inline constexpr std::uint32_t kMaxBatch = 16;
inline constexpr std::size_t kMaxPageBytes = std::size_t{16} * 1024 * 1024;
// The most of a robots.txt that is read.
inline constexpr std::size_t kMaxRobotsBytes = std::size_t{512} * 1024;

// What the crawl takes beside the project: the user's "Respect robots.txt" switch, and host names
// answered from a list instead of the resolver ("host:port:address"; tests only).
struct CrawlSettings {
  bool respect_robots = true;
  std::vector<std::string> resolve;
};

// The result of fetching one queued URL: the final address after redirects, the Content-Type in
// ASCII lower case (empty when missing, empty or not visible ASCII and tabs) and, only for pages,
// the body as UTF-8 text.
struct FetchedPage {
  std::string final_url;
  std::string content_type;
  std::optional<std::string> text;
};

// Whether a header value holds only visible ASCII and tabs (the form a Content-Type is read in).
bool is_visible_text(std::string_view value);

// The basic-authentication login of a project: its login without a form and with a user name.
std::optional<Login> basic_login(const GrabberConfig& config);

// The GET of a crawl for one URL: the project's Cookie value and basic login only when the URL is
// on the start URL's site (same_host); no Referer.
engine::http::HttpRequest page_request(const url::Url& start, const std::string& cookies,
                                       const std::optional<Login>& login, const url::Url& target);

// Sends the request and reads the answer: a status 400-599 is an error naming it; a response
// whose type holds "html" (or has no usable type) is a page whose body is read (more than
// kMaxPageBytes: "page too large"); any other response is released unread.
std::expected<FetchedPage, std::string> fetch_page(const engine::http::HttpClient& client,
                                                   engine::http::HttpRequest request);

// The client of one crawl (or, with `cookie_store` off and 15 s, of one run's size lookups).
std::expected<engine::http::HttpClient, std::string> grabber_client(const std::string& user_agent, bool cookie_store,
                                                                    std::chrono::seconds limit,
                                                                    const std::vector<std::string>& resolve);

// Runs the whole crawl on the calling thread and ends by sending `finished`; events whose
// receiver is gone are dropped.
void crawl(GrabberConfig config, StopFlag stop, concurrency::Sender<GrabberEvent> events, CrawlSettings settings = {});

}  // namespace nuvex::core::grabber
