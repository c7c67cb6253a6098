/*
 * Crawls a site breadth-first, fetching URLs in batches of threads and reporting what it meets as
 * events. One thread owns the queue, the sets of seen addresses and the counters. Fetch threads
 * only download a page, read its links and fill their own result slot. Results then go back to the
 * owning thread in queue order, which sends events, lists files and queues further pages, so none
 * of that state needs a lock. Setup has a fixed order: start URL, scope, client, login, then the
 * first robots.txt read. The free functions below the class build the client and requests and turn
 * one response into a page or a file.
 */
#include "nuvex-core/grabber/crawl.hpp"

#include <fmt/format.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/page_links.hpp"
#include "nuvex-core/grabber/page_text.hpp"
#include "nuvex-core/grabber/robots.hpp"
#include "nuvex-core/grabber/site.hpp"
#include "nuvex-core/grabber/url_names.hpp"
#include "nuvex-core/manager/helpers/extension_lists.hpp"
#include "nuvex-core/manager/helpers/login_fields.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::grabber {
namespace {

namespace http = engine::http;
using namespace crawl_event;

// The Content-Type in lower case; empty when missing, empty or holding other bytes.
std::string lower_content_type(const http::HeaderMap& headers) {
  const std::string* value = headers.first("content-type");
  if (value == nullptr || value->empty() || !is_visible_text(*value)) return {};
  return text::ascii_lower(*value);
}

// Reads the body up to `limit` bytes; past it the answer is `too_large`, or with `cut` the body so far.
std::expected<std::string, std::string> read_body(http::HttpResponse& response, std::size_t limit, bool cut) {
  std::string body;
  while (true) {
    auto chunk = response.next_chunk();
    if (!chunk) return std::unexpected(http::error_chain_text(chunk.error()));
    if (!*chunk) return body;
    // Tested before appending, so the body never outgrows the limit, and a body of exactly `limit`
    // bytes still passes. With a limit of 10, 8 bytes held and a chunk of 5, `cut` adds 2 bytes
    // and returns, while without it the read fails.
    if (body.size() + (*chunk)->size() > limit) {
      if (!cut) return std::unexpected(std::string("page too large"));
      body.append(**chunk, 0, limit - body.size());
      return body;
    }
    body += **chunk;
  }
}

// The part of an address that robots rules are matched against; the origin selects the rules
// instead, and the fragment plays no part.
std::string path_and_query(const url::Url& url) { return url.pathname() + url.search(); }

// One crawl's state, owned by its task alone.
class Crawl {
 public:
  Crawl(GrabberConfig config, StopFlag stop, concurrency::Sender<GrabberEvent> events, CrawlSettings settings)
      : config_(std::move(config)), stop_(std::move(stop)), events_(std::move(events)), settings_(std::move(settings)) {}

  // Meant to run once. It fills `start_`, `scope_` and `client_` in that order, and the later
  // methods dereference them without a check, so nothing may fetch or handle before this setup is
  // done.
  void run() {
    auto start = url::Url::parse(text::trim(config_.start_url));
    if (!start) return end_early(config_.start_url, "Invalid start URL");
    start_.emplace(std::move(*start));
    scope_.emplace(config_.scope, *start_);
    const std::string start_text = start_->href();
    auto client = grabber_client(config_.user_agent, true, kPageRequestLimit, settings_.resolve);
    if (!client) return end_early(start_text, client.error());
    client_.emplace(std::move(*client));
    login_ = basic_login(config_);
    // Has to precede the robots.txt read and the first batch, since both use the same client and
    // should carry the cookies the login left there.
    sign_in();
    extensions_ = manager::helpers::normalize_extensions(config_.extensions);
    // A setting of 0 becomes 1 and 40 becomes 16. With 0, `take_batch` would return empty batches
    // and the loop would spin without using up the queue.
    batch_ = std::clamp<std::uint32_t>(config_.concurrency, 1, kMaxBatch);
    // Marked before any page is read, so links back to the start page do not queue it again.
    visited_.insert(start_text);
    // With a page limit of 0 no robots.txt is requested: the start URL is queued, the loop never
    // runs and the crawl ends with 0 pages.
    if (config_.max_pages > 0 && !robots_allow(*start_)) {
      send(PageError{start_text, "blocked by robots.txt"});
    } else {
      queue_.emplace_back(*start_, 0);
    }

    // While a batch's results are handled, the next batch fetches, when handling cannot change
    // which URLs it holds: the queue already has a whole batch behind this one (handling only
    // appends), and the page limit lets the loop go on.
    std::optional<Batch> next;
    while ((next || !queue_.empty()) && !stop_->load() && pages_ < config_.max_pages) {
      Batch current = next ? std::move(*next) : Batch(*this, take_batch());
      // Moving out of an optional leaves it engaged, so without this reset the loop would take the
      // emptied batch for one still waiting.
      next.reset();
      // With batches of 6 and a limit of 12, the first batch gives 0 + 6 < 12 and the second
      // starts early; during the second, 6 + 6 is not below 12, so no fetch is begun that the
      // limit would discard. With only 4 URLs queued it also waits, as links from this batch may
      // fill the other places.
      if (queue_.size() >= batch_ && pages_ + current.items().size() < config_.max_pages) next.emplace(*this, take_batch());
      std::vector<Fetched> results = current.finish();
      for (std::size_t i = 0; i < results.size(); ++i) {
        handle(current.items()[i].first, current.items()[i].second, std::move(results[i]));
      }
    }
    // This waits for those fetches: destroying the threads joins them, and their function takes no
    // stop token. `Finished` is therefore sent after the last fetch has ended.
    next.reset();  // a batch fetched ahead of a stop is dropped
    send(Finished{pages_, files_, stop_->load()});
  }

 private:
  // A failed send does not end the crawl; only the stop flag, the page limit or an empty queue
  // does.
  void send(GrabberEvent event) { (void)events_.send(std::move(event)); }

  void end_early(const std::string& url, std::string error) {
    send(PageError{url, std::move(error)});
    send(Finished{0, 0, false});
  }

  void sign_in() {
    // The counterpart of `basic_login`: a login with a form address is posted here once, one
    // without it goes along with page requests instead.
    if (!config_.login || !config_.login->form_url) return;
    const Login& login = *config_.login;
    http::HttpRequest request;
    request.method = "POST";
    request.url = *login.form_url;
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    const auto fields = manager::helpers::fill_login_fields(login.form_fields, login.username, login.password);
    request.body = url::serialize_form_urlencoded(url::NameValueList(fields.begin(), fields.end()));
    auto response = client_->send(std::move(request));
    // Any status counts: only the cookies the answer leaves in the client matter.
    if (!response) send(PageError{*login.form_url, "Login failed: " + http::error_chain_text(response.error())});
  }

  // A fetched URL with, for a page, its links: reading them needs nothing of the crawl's state, so
  // each fetch reads its own page's links at once, beside the others of the batch.
  struct Fetched {
    // Starts as an empty error so that the slots can be created before the fetches run; each fetch
    // overwrites its own.
    std::expected<FetchedPage, std::string> page = std::unexpected(std::string());
    PageUrls links;
  };

  using Items = std::vector<std::pair<url::Url, std::uint32_t>>;

  // A batch's fetches, one thread each, running until `finish`.
  class Batch {
   public:
    // Both vectors reach their final size before the first thread starts, because the threads keep
    // references to their elements. Each thread writes only the slot of its own index. They
    // capture the state's address, not `this`, which changes when the batch moves.
    Batch(Crawl& crawl, Items items) : state_(std::make_unique<State>()) {
      state_->items = std::move(items);
      state_->results.resize(state_->items.size());
      fetches_.reserve(state_->items.size());
      for (std::size_t i = 0; i < state_->items.size(); ++i) {
        fetches_.emplace_back([&crawl, state = state_.get(), i] { crawl.fetch_one(state->items[i].first, state->results[i]); });
      }
    }
    const Items& items() const { return state_->items; }
    std::vector<Fetched> finish() {
      fetches_.clear();  // joins every fetch
      // Gives the results away, so call it once. The items stay, and the caller pairs them with
      // the results by index.
      return std::move(state_->results);
    }

   private:
    struct State {
      Items items;
      std::vector<Fetched> results;
    };
    std::unique_ptr<State> state_;  // stays where the fetches see it when the batch moves
    // Declared after `state_` so that it is destroyed first: the threads are joined before the
    // slots they write to are freed.
    std::vector<std::jthread> fetches_;
  };

  Items take_batch() {
    Items batch;
    while (!queue_.empty() && batch.size() < batch_) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    return batch;
  }

  // Runs on a fetch thread: reads only what the crawl never changes while it runs.
  void fetch_one(const url::Url& target, Fetched& out) const {
    // An exception leaving a thread's function would end the whole program, so it becomes this
    // URL's error instead.
    try {
      out.page = fetch_page(*client_, page_request(*start_, config_.cookies, login_, target));
      if (out.page && out.page->text) {
        // Links are read against the address where redirects ended, not the queued one. If that
        // address does not parse, the page simply has no links.
        if (auto final_url = url::Url::parse(out.page->final_url)) {
          out.links = extract_link_urls(*out.page->text, *final_url, config_.include_embedded);
        }
        // Emptied but not reset: `handle` tells a page from a file by whether `text` is present.
        out.page->text->clear();  // the links are all a page is kept for
      }
    } catch (const std::exception& e) {
      out.page = std::unexpected(std::string(e.what()));
    }
  }

  void handle(const url::Url& queued, std::uint32_t depth, Fetched fetched) {
    // Failed URLs and files count towards the page limit too, not just pages.
    ++pages_;
    auto& result = fetched.page;
    if (!result) return send(PageError{queued.href(), std::move(result.error())});
    FetchedPage& page = *result;
    auto final_url = url::Url::parse(page.final_url);
    if (!page.text) {
      // The parsed form matches the addresses `handle_links` stores, so a file reached through a
      // redirect and also linked directly is reported once.
      const std::string key = final_url ? final_url->href() : page.final_url;
      if (!files_set_.insert(key).second) return;
      ++files_;
      // Here the response type decides, not the extension list. The queue does not remember the
      // linking page, so the start address serves as referer.
      return send(FileFound{FoundFile{key, final_url ? found_file_name(*final_url) : std::string("download"), std::nullopt,
                                      page.content_type, start_->href(), depth}});
    }
    // Comes before the event so that its `queued` figure includes the links this page added.
    if (final_url) handle_links(*final_url, depth, std::move(fetched.links));
    send(PageVisited{queued.href(), depth, pages_, static_cast<std::uint32_t>(queue_.size())});
  }

  // File-like: named by a non-empty extension set, or with an empty set any non-page extension.
  bool file_like(const std::string& extension) const {
    // A non-empty list decides alone: even a page extension named in it makes the link a file,
    // which is listed and not followed.
    if (!extensions_.empty()) return extensions_.contains(extension);
    return !extension.empty() && !is_page_extension(extension);
  }

  bool excluded(std::string_view link) const {
    for (const std::string& entry : config_.exclude) {
      // A case-sensitive substring test on the whole address. Empty entries are skipped because
      // they would match every link.
      if (!entry.empty() && link.find(entry) != std::string_view::npos) return true;
    }
    return false;
  }

  // A file candidate: its address text and whether its extension was already found file-like
  // (links are; embedded media are still to be read).
  struct Candidate {
    url::Url url;
    std::string href;
    bool file_like = false;
  };

  // Sorts links into file candidates and pages to queue, then filters the candidates and reports
  // them. Media come ready parsed but untested, so their extension and address text are worked out
  // only in the second loop.
  void handle_links(const url::Url& page, std::uint32_t depth, PageUrls found) {
    std::vector<Candidate> candidates;
    candidates.reserve(found.media.size() + found.links.size());
    for (url::Url& media : found.media) candidates.push_back({std::move(media), {}, false});
    for (url::Url& link : found.links) {
      std::string link_text = link.href();
      if (excluded(link_text)) continue;
      const std::string extension = url_extension(link);
      if (file_like(extension)) {
        candidates.push_back({std::move(link), std::move(link_text), true});
        continue;
      }
      // Only following stops here; files were picked out above. With a depth of 2, pages at depth
      // 0 and 1 queue links, while a page at depth 2 still has its files reported.
      if (depth >= config_.depth) continue;
      if (!extension.empty() && !is_page_extension(extension)) continue;
      if (!scope_->allows(link)) continue;
      if (visited_.contains(link_text)) continue;
      // Last of the tests because it may have to wait for a robots.txt download; scope and visited
      // checks spare that for links that would be dropped anyway.
      if (!robots_allow(link)) continue;
      // Recorded when queued, not when fetched, so two pages of one batch linking to the same
      // address queue it once.
      visited_.insert(std::move(link_text));
      queue_.emplace_back(std::move(link), depth + 1);
    }
    const std::string referer = page.href();
    for (Candidate& candidate : candidates) {
      if (!candidate.file_like && !file_like(url_extension(candidate.url))) continue;
      if (!config_.files_any_host && !scope_->allows(candidate.url)) continue;
      if (candidate.href.empty()) candidate.href = candidate.url.href();
      if (!files_set_.insert(candidate.href).second) continue;
      ++files_;
      send(FileFound{FoundFile{std::move(candidate.href), found_file_name(candidate.url), std::nullopt, std::nullopt,
                               referer, depth}});
    }
  }

  // With the switch on, the rules of the URL's origin, its /robots.txt read once: a failure or a
  // status other than 2xx allows everything.
  bool robots_allow(const url::Url& target) {
    if (!settings_.respect_robots) return true;
    const std::string origin = target.origin();
    auto found = robots_.find(origin);
    // Failures are stored as empty rules, so an origin whose robots.txt cannot be read is asked
    // only once.
    if (found == robots_.end()) found = robots_.emplace(origin, read_robots(target)).first;
    return found->second.allows(path_and_query(target));
  }

  RobotsRules read_robots(const url::Url& target) {
    auto robots = url::Url::parse("/robots.txt", target);
    if (!robots) return {};
    auto response = client_->send(page_request(*start_, config_.cookies, login_, *robots));
    if (!response || response->status() < 200 || response->status() > 299) return {};
    // An oversized file is cut, not refused: the rules within the limit still apply. An error
    // while reading discards them all.
    auto body = read_body(*response, kMaxRobotsBytes, true);
    return body ? RobotsRules::parse(*body) : RobotsRules{};
  }

  GrabberConfig config_;
  StopFlag stop_;
  concurrency::Sender<GrabberEvent> events_;
  CrawlSettings settings_;
  // This, `config_`, `client_` and `login_` are read by fetch threads, so they must not change
  // once the first batch has started.
  std::optional<url::Url> start_;
  std::optional<ScopeCheck> scope_;
  std::optional<http::HttpClient> client_;
  std::optional<Login> login_;
  std::set<std::string> extensions_;
  std::deque<std::pair<url::Url, std::uint32_t>> queue_;
  std::set<std::string, std::less<>> visited_;
  std::set<std::string, std::less<>> files_set_;
  std::map<std::string, RobotsRules> robots_;
  std::uint32_t pages_ = 0;
  std::uint32_t files_ = 0;
  std::uint32_t batch_ = 1;
};

}  // namespace

bool is_visible_text(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // "text/html; charset=utf-8" passes; a line break, DEL or any byte of a non-ASCII letter
    // fails. An empty value passes, which is why `lower_content_type` tests for that separately.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

std::optional<Login> basic_login(const GrabberConfig& config) {
  if (!config.login || config.login->form_url || config.login->username.empty()) return std::nullopt;
  return config.login;
}

http::HttpRequest page_request(const url::Url& start, const std::string& cookies, const std::optional<Login>& login,
                               const url::Url& target) {
  http::HttpRequest request;
  request.url = target.href();
  if (same_host(start, target)) {
    if (!cookies.empty()) request.headers.set("Cookie", cookies);
    if (login) request.login = http::ServerLogin{.basic = true, .digest = false, .ntlm = false,
                                                 .after_challenge = false, .user = login->username,
                                                 .password = login->password};
  }
  return request;
}

std::expected<FetchedPage, std::string> fetch_page(const http::HttpClient& client, http::HttpRequest request) {
  auto response = client.send(std::move(request));
  if (!response) return std::unexpected(http::error_chain_text(response.error()));
  const std::uint16_t status = response->status();
  if (status >= 400 && status <= 599) return std::unexpected(engine::records::short_text(engine::records::EngineError::http(status)));
  FetchedPage page;
  page.final_url = response->url();
  page.content_type = lower_content_type(response->headers());
  // "application/xhtml+xml" contains "html" and is read as a page, while "application/pdf" returns
  // here without `text`, which marks it as a file. A missing type falls through and is read as a
  // page.
  if (!page.content_type.empty() && page.content_type.find("html") == std::string::npos) return page;
  auto body = read_body(*response, kMaxPageBytes, false);
  if (!body) return std::unexpected(std::move(body.error()));
  page.text = page_text(*body, page.content_type);
  return page;
}

std::expected<http::HttpClient, std::string> grabber_client(const std::string& user_agent, bool cookie_store,
                                                            std::chrono::seconds limit,
                                                            const std::vector<std::string>& resolve) {
  http::ClientSettings settings;
  settings.proxy.value = engine::records::ProxyConfig::None{};
  settings.user_agent = user_agent.empty() ? std::string(kBrowserUserAgent) : user_agent;
  settings.connect_timeout = limit;
  settings.read_timeout = limit;
  // The total limit bounds the request as a whole, so a server that keeps sending slowly cannot
  // hold up its batch beyond it.
  settings.total_timeout = limit;
  settings.cookie_store = cookie_store;
  settings.resolve = resolve;
  // Matches the largest batch, so each of its fetches can leave a connection for the next batch to
  // reuse.
  settings.max_idle_per_host = kMaxBatch;
  auto client = http::build_http_client(settings);
  if (!client) return std::unexpected(engine::records::short_text(client.error()));
  return std::move(*client);
}

void crawl(GrabberConfig config, StopFlag stop, concurrency::Sender<GrabberEvent> events, CrawlSettings settings) {
  Crawl(std::move(config), std::move(stop), std::move(events), std::move(settings)).run();
}

}  // namespace nuvex::core::grabber
