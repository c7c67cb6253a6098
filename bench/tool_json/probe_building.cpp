/*
 * Times reading a dump, building the probe from it and writing the probe as a value, and judges
 * the last two against the first. Each repeat passes through all three stages in order, with one
 * clock reading between neighbours. The sums of a round become averages per repeat, and the
 * verdict is the median over the rounds.
 */
#include "probe_building.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

namespace bench_tool_json {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

bool probe_building_holds(const char* name, const std::string& text, int repeats, int rounds) {
  std::vector<double> read_s, build_s, write_s, ratios;
  for (int r = 0; r < rounds; ++r) {
    double read = 0, build = 0, write = 0;
    for (int i = 0; i < repeats; ++i) {
      const auto t0 = Clock::now();
      auto raw = nuvex::video::tool_json::info_record_from_text(text);
      const auto t1 = Clock::now();
      if (!raw) {
        std::fprintf(stderr, "%s does not read: %s\n", name, raw.error().message().c_str());
        std::exit(2);
      }
      // Building consumes the record, so each repeat has to read the text again. The probe and the
      // value are destroyed only after t3, outside all three stages.
      nuvex::video::records::Probe probe = nuvex::video::probe::probe_from_raw(std::move(*raw));
      const auto t2 = Clock::now();
      auto value = nuvex::json::write_value(probe);
      const auto t3 = Clock::now();
      if (!value) std::exit(2);
      read += seconds_between(t0, t1);
      build += seconds_between(t1, t2);
      write += seconds_between(t2, t3);
    }
    std::printf("%s round %d: read %.2f ms, build %.2f ms, write %.2f ms (each of %d)\n", name, r + 1, read * 1e3 / repeats,
                build * 1e3 / repeats, write * 1e3 / repeats, repeats);
    read_s.push_back(read / repeats);
    build_s.push_back(build / repeats);
    write_s.push_back(write / repeats);
    // The ratio is taken within each round, so a slow spell of the machine weighs on both sides.
    // For example, a build of 1 ms and a write of 1 ms against a read of 5 ms give 0.4, which
    // passes.
    ratios.push_back((build + write) / read);
  }
  const double ratio = median_of(ratios);
  std::printf("%s median: read %.2f ms, build %.2f ms, write %.2f ms; (build + write) / read %.2f (target <= 0.5)\n", name,
              median_of(read_s) * 1e3, median_of(build_s) * 1e3, median_of(write_s) * 1e3, ratio);
  return ratio <= 0.5;
}

}  // namespace bench_tool_json
