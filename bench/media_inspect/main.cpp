// Times the media inspection of the tools window: 100 small media files (copies of the test
// fixtures: videos, audio, pictures, GIFs) through `VideoTools::inspect_media` one after another,
// against the same ffprobe commands run alone by a shell loop (Debian's ffprobe 5.1 refuses
// "-show_stream_groups", so both take two ffprobe runs per file). Prints the medians of the
// rounds per file and their ratio; exits 1 when the ratio is above 1.15.
//   bench-media-inspect [rounds]   (default 5)
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

namespace {

using namespace nuvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFiles = 100;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 5;
  auto fixtures = testing::media_fixtures::media_fixtures();
  if (!fixtures) return fmt::print(stderr, "{}\n", fixtures.error()), 1;
  const std::vector<fs::path> kinds = {fixtures->muxed,        fixtures->video_only,     fixtures->audio_aac,
                                       fixtures->audio_opus,   fixtures->hevc,           fixtures->cover_png,
                                       fixtures->mp3_with_cover, fixtures->rotated,      fixtures->alpha_png,
                                       fixtures->animated_gif, fixtures->still_gif,      fixtures->exif_rotated_jpeg};
  std::string pattern = (fs::temp_directory_path() / "vandu-bench-inspect-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return fmt::print(stderr, "no temporary folder\n"), 1;
  const fs::path dir = pattern;
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const fs::path& from = kinds[i % kinds.size()];
    files.push_back(dir / fmt::format("file-{:03}{}", i, from.extension().string()));
    fs::copy_file(from, files.back());
  }
  std::ofstream script(dir / "loop.sh");
  script << "for f in \"$@\"; do\n"
            "  /usr/bin/ffprobe -v error -print_format json -show_format -show_streams -show_stream_groups -i \"$f\" "
            ">/dev/null 2>&1 ||\n"
            "  /usr/bin/ffprobe -v error -print_format json -show_format -show_streams -i \"$f\" >/dev/null 2>&1\n"
            "done\n";
  script.close();
  std::string loop = "/bin/sh " + (dir / "loop.sh").string();
  for (const fs::path& f : files) loop += " '" + f.string() + "'";

  video::tools::VideoConfig config;
  config.ffmpeg_path = "/usr/bin/ffmpeg";
  const auto tools = video::service::VideoTools::create(dir / "tools", std::move(config));
  if (!tools->inspect_media(files.front())) return fmt::print(stderr, "the first inspection failed\n"), 1;  // the encoder listing, once

  std::vector<double> ours, alone;
  for (std::size_t round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    for (const fs::path& f : files) {
      auto file = tools->inspect_media(f);
      if (!file || file->problem) return fmt::print(stderr, "{} was not inspected\n", f.string()), 1;
    }
    ours.push_back(millis(Clock::now() - start) / kFiles);
    const auto shell_start = Clock::now();
    if (std::system(loop.c_str()) != 0) return fmt::print(stderr, "the shell loop failed\n"), 1;
    alone.push_back(millis(Clock::now() - shell_start) / kFiles);
  }
  fs::remove_all(dir);
  const double ratio = median(ours) / median(alone);
  fmt::print("{} files, {} rounds: inspect_media {:.2f} ms a file, ffprobe alone {:.2f} ms a file, ratio {:.3f}\n", kFiles,
             rounds, median(ours), median(alone), ratio);
  if (ratio > 1.15) return fmt::print(stderr, "ratio above 1.15\n"), 1;
  return 0;
}
