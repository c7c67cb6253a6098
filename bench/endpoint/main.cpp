// The loopback endpoint's health route while message handlers are busy: 16 messages are held in
// their handler for the whole run, then GET /v1/health is timed, one request after another, over
// one kept-alive connection and over a fresh connection each time (as a probing host does).
//
//   bench-endpoint [health requests per mode] [messages in flight]
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"

namespace {

using namespace nuvex::core::endpoint;
using Clock = std::chrono::steady_clock;

// Keeps each message inside its handler until release is called. One mutex and one condition
// variable serve two different waits, the held messages' and main's, so changes are announced with
// notify_all: notify_one could wake a thread whose condition still does not hold.
class HeldHandler final : public IpcHandler {
 public:
  nuvex::json::Value handle(nuvex::json::Value) override {
    std::unique_lock lock(mutex_);
    ++in_flight_;
    changed_.notify_all();
    // Waiting gives up the mutex, which lets the next message enter and be counted. Once released,
    // the flag stays set, so a later message passes straight through.
    changed_.wait(lock, [&] { return released_; });
    return nuvex::json::Value(nuvex::json::Object{{"ok", nuvex::json::Value(true)}});
  }
  // Returns false if the count is not reached within 30 seconds. The counter never goes down, so
  // it tells how many messages have entered, not how many are still inside.
  bool wait_in_flight(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return in_flight_ >= count; });
  }
  void release() {
    {
      // The flag changes under the mutex so that a handler which has just found it false, but is
      // not yet asleep, cannot miss the wake-up.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int in_flight_ = 0;
  bool released_ = false;
};

// Claims the whole block as consumed; any other count makes libcurl abort the transfer. Without a
// callback libcurl would write the bodies to standard output, among the results.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Performs whatever request the handle is set up for, including the senders' POST. A failed
// transfer gives 0, so callers need only compare with 200.
long get(CURL* curl) {
  long status = 0;
  if (curl_easy_perform(curl) != CURLE_OK) return 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

void report(const char* mode, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  // Rounds down to a measured sample: with 2000 samples p50 is index 999 and p99 index 1979.
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  std::printf("%-16s n=%zu  p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms\n", mode, ms.size(), at(0.5), at(0.9),
              at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int busy = argc > 2 ? std::atoi(argv[2]) : 16;
  nuvex::curl::initialise_global();
  // The process id keeps the folders of runs going on at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vandu-bench-endpoint-" + std::to_string(::getpid()));
  auto handler = std::make_shared<HeldHandler>();
  auto server = start_ipc_server(handler, dir / "ipc.json", "1.0.9");
  if (!server) {
    std::fprintf(stderr, "endpoint: %s\n", server.error().c_str());
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(server->info().port);
  const std::string bearer = "Authorization: Bearer " + server->info().token;

  std::vector<std::thread> senders;
  for (int i = 0; i < busy; ++i) {
    // Captures by reference, which holds because main joins these threads before the strings go
    // out of scope. Each thread has its own curl handle, as a handle must not be used by two
    // threads at once.
    senders.emplace_back([&] {
      CURL* curl = curl_easy_init();
      curl_slist* headers = curl_slist_append(nullptr, bearer.c_str());
      headers = curl_slist_append(headers, "Content-Type: application/json");
      const std::string url = base + "/v1/message";
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      // Also turns the request into a POST. libcurl keeps the pointer without copying the text,
      // which a literal outlives.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, R"({"type":"slow"})");
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
      // Counts from the start of the request, so it has to cover both health modes as well: the
      // reply comes only after release.
      curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
      if (get(curl) != 200) std::fprintf(stderr, "a held message did not end with 200\n");
      curl_slist_free_all(headers);
      curl_easy_cleanup(curl);
    });
  }
  // No health request is timed until all the messages are inside the handler, so the load is
  // complete from the first sample.
  if (!handler->wait_in_flight(busy)) {
    std::fprintf(stderr, "the messages did not all reach the handler\n");
    return 1;
  }
  std::printf("%d messages held in the handler\n", busy);

  for (const bool fresh : {false, true}) {
    CURL* curl = curl_easy_init();
    const std::string url = base + "/v1/health";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // With 1 the connection is closed after each request and the next has to connect again; with 0
    // it stays in the handle for reuse. Each mode has its own handle, so neither inherits a
    // connection.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(rounds));
    // 50 requests more than asked for: 2000 rounds send 2050 and keep the last 2000. The
    // kept-alive mode's first connect falls among those left out.
    for (int i = 0; i < rounds + 50; ++i) {
      const auto start = Clock::now();
      if (get(curl) != 200) {
        std::fprintf(stderr, "health failed\n");
        return 1;
      }
      const std::chrono::duration<double, std::milli> took = Clock::now() - start;
      if (i >= 50) ms.push_back(took.count());  // the first ones warm up
    }
    curl_easy_cleanup(curl);
    report(fresh ? "new connection" : "kept alive", std::move(ms));
  }

  // Release comes before the joins, which would otherwise wait on held replies. The server stops
  // after the senders have finished, and its folder is removed last.
  handler->release();
  for (auto& sender : senders) sender.join();
  server->stop();
  std::filesystem::remove_all(dir);
  return 0;
}
