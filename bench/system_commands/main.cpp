// bench-system-commands [calls]: the synchronous `system_profile` and `app_run_id` commands as
// the event loop runs them (they answer inside the dispatch), `calls` times each (2,000 by
// default) on the calling thread: median, p99 and the largest time per call, and whether each stays
// under its 1 ms target. Exits 1 when a median misses it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands/dispatcher.hpp"

namespace {

namespace cmd = nuvex::app::commands;

struct Figures {
  double median = 0, p99 = 0, max = 0;
};

Figures figures(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
  return {at(0.5), at(0.99), times.back()};
}

// Each call's time from dispatch to its reply, which comes inside the dispatch.
bool time_calls(const std::shared_ptr<cmd::HeadlessApp>& app, const char* name, int calls, std::vector<double>& out) {
  for (int i = 0; i < calls; ++i) {
    bool answered = false;
    auto start = std::chrono::steady_clock::now();
    cmd::dispatch_command(cmd::Invocation{name, nuvex::json::Value(nuvex::json::Object{}), "main", app,
                                          cmd::ReplyChannel([&answered](cmd::Reply reply) {
                                            answered = std::holds_alternative<cmd::JsonReply>(reply);
                                          })});
    out.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!answered) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  auto app = std::make_shared<cmd::HeadlessApp>();
  bool all_under = true;
  for (const char* name : {"system_profile", "app_run_id"}) {
    std::vector<double> times;
    if (!time_calls(app, name, calls, times)) {
      std::fprintf(stderr, "%s did not answer at once\n", name);
      return 1;
    }
    Figures f = figures(std::move(times));
    bool under = f.median < 1.0;
    all_under = all_under && under;
    std::printf("%-15s calls %d  median %.4f ms  p99 %.4f ms  max %.4f ms  %s\n", name, calls, f.median, f.p99, f.max,
                under ? "under 1 ms" : "OVER 1 ms");
  }
  return all_under ? 0 : 1;
}
