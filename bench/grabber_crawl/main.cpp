// The crawl over a generated site on nginx (loopback): PAGES pages of about 200 KB with 500 links
// each (pages and files), crawled at each CONCURRENCY against `curl --parallel --parallel-max 6`
// fetching the same pages; then the link reader alone over one page. Prints wall times, the ratio
// to curl (target at most 1.3), milliseconds a page of parsing (target under 2) and the peak
// resident memory. Files are linked but never fetched: nginx's log shows no file request.
//
//   build/default/bench/grabber_crawl/bench-grabber-crawl [pages] [concurrency...]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/crawl.hpp"
#include "nuvex-core/grabber/page_links.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/nginx.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace nuvex;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Page i links the next 250 pages (wrapping) and 250 files, padded to about 200 KB.
std::string page(int i, int pages) {
  std::string text = "<html><head><title>p" + std::to_string(i) + "</title></head><body>\n";
  for (int j = 1; j <= 250; ++j) text += "<a href=\"p" + std::to_string((i + j) % pages) + ".html\">page</a>\n";
  for (int j = 0; j < 250; ++j) text += "<a href=\"files/f" + std::to_string(i) + "-" + std::to_string(j) + ".zip\">file</a>\n";
  text += "<p>";
  while (text.size() < 200 * 1000) text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
  return text + "</p></body></html>\n";
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::vector<std::uint32_t> concurrencies;
  for (int i = 2; i < argc; ++i) concurrencies.push_back(static_cast<std::uint32_t>(std::atoi(argv[i])));
  if (concurrencies.empty()) concurrencies = {6, 16};

  auto root = testing::fixtures::TempDir::create("grabber-bench");
  if (!root) return std::fprintf(stderr, "%s\n", root.error().c_str()), 1;
  for (int i = 0; i < pages; ++i) {
    std::ofstream(root->path() / ("p" + std::to_string(i) + ".html"), std::ios::binary) << page(i, pages);
  }
  // Pages as text/html on a host name of their own (the launcher's default server types no html).
  const std::string site = "  server {\n    listen 127.0.0.1:@PORT@;\n    server_name bench.test;\n    root @ROOT@;\n"
                           "    types { text/html html; application/zip zip; }\n  }\n";
  auto nginx = testing::launchers::Nginx::start({.root = root->path(), .limit_rate = 0, .tls = false}, site);
  if (!nginx) return std::fprintf(stderr, "nginx: %s\n", nginx.error().message.c_str()), 1;
  const testing::launchers::Nginx& server = **nginx;
  const std::string port = std::to_string(server.port());
  const std::string resolve = "bench.test:" + port + ":127.0.0.1";
  const auto page_url = [&](int i) { return "http://bench.test:" + port + "/p" + std::to_string(i) + ".html"; };

  // curl over the same pages, six at a time, bodies to /dev/null.
  const auto list = root->path() / "curl.txt";
  {
    std::ofstream out(list);
    for (int i = 0; i < pages; ++i) out << "url = \"" << page_url(i) << "\"\noutput = \"/dev/null\"\n";
  }
  const auto curl_start = Clock::now();
  const std::string curl = "curl -s --parallel --parallel-max 6 --resolve " + resolve + " -K " + list.string();
  if (std::system(curl.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
  const double curl_wall = seconds_since(curl_start);
  std::printf("curl --parallel-max 6: %d pages in %.2f s\n", pages, curl_wall);

  for (const std::uint32_t concurrency : concurrencies) {
    core::grabber::GrabberConfig config;
    config.start_url = page_url(0);
    config.depth = 1000;
    config.max_pages = static_cast<std::uint32_t>(pages);
    config.concurrency = concurrency;
    config.extensions = {"zip"};
    auto [tx, rx] = concurrency::make_channel<core::grabber::GrabberEvent>();
    core::grabber::crawl_event::Finished finished;
    // The events are taken as they come, as a project's grab task takes them.
    std::jthread reader([&finished, rx = std::move(rx)]() mutable {
      while (auto event = rx.recv()) {
        if (const auto* f = std::get_if<core::grabber::crawl_event::Finished>(&*event)) finished = *f;
      }
    });
    const auto start = Clock::now();
    core::grabber::crawl(config, std::make_shared<std::atomic<bool>>(false), std::move(tx),
                         core::grabber::CrawlSettings{false, {resolve}});
    const double wall = seconds_since(start);
    reader.join();
    std::printf("crawl at concurrency %u: %u pages, %u files in %.2f s (%.2f x curl)\n", concurrency, finished.pages,
                finished.files, wall, wall / curl_wall);
  }

  const std::string one = page(1, pages);
  const auto url = *url::Url::parse(page_url(1));
  constexpr int kRounds = 200;
  const auto parse_start = Clock::now();
  std::size_t found = 0;
  for (int i = 0; i < kRounds; ++i) found += core::grabber::extract_links(one, url, false).links.size();
  std::printf("extract_links: %.3f ms a page (%zu links each)\n", seconds_since(parse_start) * 1000 / kRounds,
              found / kRounds);
  std::printf("peak memory: %ld KiB\n", peak_kib());

  std::ifstream log(server.folder() / "access.log");
  std::size_t file_requests = 0;
  for (std::string line; std::getline(log, line);) file_requests += line.find("/files/") != std::string::npos;
  std::printf("file requests seen by nginx: %zu\n", file_requests);
  return file_requests == 0 ? 0 : 1;
}
