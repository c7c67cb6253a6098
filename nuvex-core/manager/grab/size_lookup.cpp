/*
 * Asks servers for the size and type of found files with HEAD requests, spread over a small group
 * of threads that share one client. Each worker draws the next index from an atomic counter, does
 * its lookup without the lock and takes it only to append the result, so a slow server holds up
 * just the worker waiting for it.
 */
#include "nuvex-core/manager/grab/size_lookup.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/grabber/crawl.hpp"
#include "nuvex-core/grabber/site.hpp"

namespace nuvex::core::manager::grab {

namespace http = engine::http;

grabber::FoundFile fetch_size(grabber::FoundFile file, const http::HttpClient& client, const std::string& cookies,
                              const std::optional<url::Url>& start) {
  http::HttpRequest request;
  request.method = "HEAD";
  request.url = file.url;
  request.headers.set("Referer", file.referer);
  if (!cookies.empty() && start) {
    if (auto target = url::Url::parse(file.url); target && grabber::same_host(*start, *target)) {
      request.headers.set("Cookie", cookies);
    }
  }
  auto response = client.send(std::move(request));
  if (!response) return file;
  const std::string* length = response->headers().first("content-length");
  // This overwrites: a response without a usable length clears a size the file had before.
  file.size = length != nullptr ? text::parse_decimal(*length) : std::nullopt;
  const std::string* type = response->headers().first("content-type");
  file.mime = type != nullptr && grabber::is_visible_text(*type) ? std::optional<std::string>(*type) : std::nullopt;
  return file;
}

std::vector<grabber::FoundFile> fetch_sizes(std::vector<grabber::FoundFile> files, const std::string& start_url,
                                            const std::string& user_agent, const std::string& cookies,
                                            const std::vector<std::string>& hosts) {
  std::optional<url::Url> start;
  if (auto parsed = url::Url::parse(text::trim(start_url))) start.emplace(std::move(*parsed));
  auto client = grabber::grabber_client(user_agent, false, kSizeLookupLimit, hosts);
  if (!client) return files;

  std::vector<grabber::FoundFile> done;
  done.reserve(files.size());
  std::mutex done_mutex;  // "size lookups lock"
  std::atomic<std::size_t> next{0};
  {
    // The threads are joined when this vector is destroyed at the end of the block, so `done` is
    // complete before it is returned and the locals captured by reference outlive their users.
    std::vector<std::jthread> workers;
    const std::size_t count = std::min(kSizeLookups, files.size());
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        // Each index goes to exactly one worker. With 20 files and 8 workers, 0 to 19 are looked
        // up, and each worker stops at its first number from 20 on, which leaves the counter at
        // 28.
        for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1)) {
          grabber::FoundFile looked = fetch_size(files[i], *client, cookies, start);
          std::lock_guard lock(done_mutex);
          done.push_back(std::move(looked));
        }
      });
    }
  }
  return done;
}

}  // namespace nuvex::core::manager::grab
