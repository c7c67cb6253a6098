// bench-tool-json [entries] [rounds]: the video tool's dump of a flat playlist of `entries`
// entries (10,000 by default; about 20 MB of text, every entry with its formats, thumbnails and
// headers) read into the info record by info_record_from_text, against json::parse of the same
// text into a value tree, in the same run. Each read runs in a child process of its own, so its
// peak resident memory is its own (wait4); the text is made before the children are forked and
// counts in both. Prints one line per round, the medians, and the ratios record / tree (targets:
// wall at most 1.2, peak memory at most 1.0; the CPU time of each child is shown beside its wall
// time, for a loaded machine). Then the probe beside the reading, in this process: the playlist,
// and one video of 300 streams 200 times a round, each read, built into the probe (with its
// quality rows) and written as a value (target: building and writing together at most half the
// reading's time). Exits 1 when a target is missed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"
#include "probe_building.hpp"
#include "synthetic_dumps.hpp"

namespace {

using namespace nuvex;

struct Measure {
  double seconds = 0;      // wall, of the read alone
  double cpu_seconds = 0;  // user and system time of the whole child (its start included)
  long peak_kib = 0;
};

// Runs `work` in a child: its wall time (sent back through a pipe) and its peak resident memory.
template <typename Work>
Measure in_child(Work work) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (write(fds[1], &s, sizeof s) != sizeof s) _exit(3);
    _exit(ok ? 0 : 4);  // the result is not destroyed: that is no part of the read
  }
  close(fds[1]);
  Measure m;
  if (read(fds[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds) std::exit(2);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a read failed (status %d)\n", status);
    std::exit(2);
  }
  m.peak_kib = usage.ru_maxrss;
  m.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return m;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string text = bench_tool_json::synthetic_playlist(entries);
  std::printf("dump: %d entries, %.1f MB\n", entries, static_cast<double>(text.size()) / 1e6);

  const Measure idle = in_child([&] { return !text.empty() && text[text.size() / 2] != '\0'; });
  std::vector<double> tree_s, record_s, tree_cpu, record_cpu, tree_kib, record_kib;
  for (int r = 0; r < rounds; ++r) {
    // Alternate which goes first, so neither always meets a warmer machine.
    auto tree = [&] { return in_child([&] { return json::parse(text).has_value(); }); };
    auto record = [&] {
      return in_child([&] {
        auto info = video::tool_json::info_record_from_text(text);
        return info.has_value() && info->entries.size() == static_cast<std::size_t>(entries);
      });
    };
    Measure t, i;
    if (r % 2 == 0) {
      t = tree();
      i = record();
    } else {
      i = record();
      t = tree();
    }
    std::printf("round %d: json::parse %.1f ms (CPU %.1f ms) %ld KiB, info_record_from_text %.1f ms (CPU %.1f ms) %ld KiB\n", r + 1,
                t.seconds * 1e3, t.cpu_seconds * 1e3, t.peak_kib, i.seconds * 1e3, i.cpu_seconds * 1e3, i.peak_kib);
    tree_cpu.push_back(t.cpu_seconds);
    record_cpu.push_back(i.cpu_seconds);
    tree_s.push_back(t.seconds);
    record_s.push_back(i.seconds);
    tree_kib.push_back(static_cast<double>(t.peak_kib));
    record_kib.push_back(static_cast<double>(i.peak_kib));
  }
  const double wall_ratio = median(record_s) / median(tree_s);
  const double peak_ratio = median(record_kib) / median(tree_kib);
  const double idle_kib = static_cast<double>(idle.peak_kib);
  const double work_ratio = (median(record_kib) - idle_kib) / (median(tree_kib) - idle_kib);
  std::printf("median: json::parse %.1f ms %.0f KiB, info_record_from_text %.1f ms %.0f KiB (the text alone: %.0f KiB)\n",
              median(tree_s) * 1e3, median(tree_kib), median(record_s) * 1e3, median(record_kib), idle_kib);
  std::printf("ratios record / tree: wall %.2f (target <= 1.2), peak memory %.2f (target <= 1.0), memory beyond the text %.2f, "
              "CPU %.2f\n",
              wall_ratio, peak_ratio, work_ratio, median(record_cpu) / median(tree_cpu));
  // The probe built from the record and written as a value, beside the reading: the playlist, and
  // one video of 300 streams (its quality rows are built too).
  const bool playlist_ok = bench_tool_json::probe_building_holds("playlist", text, 1, rounds);
  const bool video_ok = bench_tool_json::probe_building_holds("300-format video", bench_tool_json::synthetic_video(300), 200, rounds);
  return wall_ratio <= 1.2 && peak_ratio <= 1.0 && playlist_ok && video_ok ? 0 : 1;
}
