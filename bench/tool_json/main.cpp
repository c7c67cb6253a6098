// bench-tool-json [entries] [rounds]: the video tool's dump of a flat playlist of `entries`
// entries (10,000 by default; about 20 MB of text, every entry with its formats, thumbnails and
// headers) read into the info record by info_record_from_text, against json::parse of the same
// text into a value tree, in the same run. Each read runs in a child process of its own, so its
// peak resident memory is its own (wait4); the text is made before the children are forked and
// counts in both. Prints one line per round, the medians, and the ratios record / tree (targets:
// wall at most 1.2, peak memory at most 1.0; the CPU time of each child is shown beside its wall
// time, for a loaded machine); exits 1 when a target is missed.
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

namespace {

using namespace nuvex;

// One format as the tool prints it for a progressive or DASH stream.
void append_format(std::string& out, int entry, int f) {
  const bool video = f % 2 == 0;
  const int height = 144 * (f + 1);
  out += fmt::format(
      R"({{"format_id":"{0}-{1}","format_note":"{2}p","ext":"{3}","protocol":"https","acodec":"{4}","vcodec":"{5}",)"
      R"("url":"https://media.example.test/v/{6}/{0}-{1}.{3}?expire=1700000000&sig=0a1b2c3d4e5f{6}","width":{7},"height":{2},)"
      R"("fps":{8},"tbr":{9}.25,"asr":{10},"filesize":{11},"quality":{1},"has_drm":false,"source_preference":-1,)"
      R"("audio_channels":{12},"dynamic_range":"SDR","container":"{3}_dash",)"
      R"("downloader_options":{{"http_chunk_size":10485760}},)"
      R"("http_headers":{{"User-Agent":"Mozilla/5.0 (X11; Linux x86_64) Firefox/115.0","Accept":"*/*"}},)"
      R"("video_ext":"{13}","audio_ext":"{14}","resolution":"{7}x{2}","aspect_ratio":1.78,"format":"{0}-{1} - {7}x{2}"}})",
      video ? "dash-video" : "dash-audio", f, height, video ? "mp4" : "m4a", video ? "none" : "mp4a.40.2",
      video ? "avc1.64001f" : "none", entry, height * 16 / 9, video ? "25" : "null", 100 + f * 350, video ? "null" : "44100",
      1000000 + entry * 7 + f, video ? "null" : "2", video ? "mp4" : "none", video ? "none" : "m4a");
}

std::string synthetic_playlist(int entries) {
  std::string out = R"({"id":"PL0123456789","title":"A long playlist","_type":"playlist","extractor":"example:playlist",)"
                    R"("webpage_url":"https://media.example.test/playlist?list=PL0123456789","uploader":"Someone","entries":[)";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) out += ',';
    out += fmt::format(
        R"({{"_type":"url","ie_key":"Example","id":"vid{0:07}","url":"https://media.example.test/watch?v=vid{0:07}",)"
        R"("title":"Episode {0} of the long playlist","description":"The {0}th episode, with a description of some length that the tool passes on as it is.",)"
        R"("duration":{1},"channel_id":"UC0123456789","channel":"Someone","view_count":{2},"live_status":"not_live",)"
        R"("thumbnails":[{{"url":"https://img.example.test/vi/vid{0:07}/hq.jpg","height":360,"width":480}},)"
        R"({{"url":"https://img.example.test/vi/vid{0:07}/max.jpg","height":720,"width":1280,"preference":1}}],"formats":[)",
        i, 60 + i % 3600, i * 31);
    for (int f = 0; f < 3; ++f) {
      if (f > 0) out += ',';
      append_format(out, i, f);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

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
  const std::string text = synthetic_playlist(entries);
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
  return wall_ratio <= 1.2 && peak_ratio <= 1.0 ? 0 : 1;
}
