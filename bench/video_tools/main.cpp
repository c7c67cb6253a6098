// Times `VideoTools::status` over stand-ins of the four tools on a PATH of their own: the cold
// status (four version probes, each a process) once, then warm ones answered from the version
// cache, which must start no process (checked by the stand-ins' start logs). Prints the cold
// time and the median and 99th percentile of the warm ones; exits 1 when a warm status started a
// process or its median is 200 µs or more.
//   bench-video-tools [rounds]   (default 10000)
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-video/service/video_tools.hpp"
#include "testing/fake_tools/fake_tool.hpp"

namespace {

using namespace nuvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
  std::string pattern = (fs::temp_directory_path() / "vandu-bench-tools-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return fmt::print(stderr, "no temporary folder\n"), 1;
  const fs::path dir = pattern;
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "tools");
  const fs::path log = dir / "starts";
  for (const char* tool : {"yt-dlp", "ffmpeg", "ffprobe", "deno"}) {
    if (auto written = testing::fake_tools::write_answering_tool(dir / "bin" / tool, tool, log); !written)
      return fmt::print(stderr, "{}\n", written.error()), 1;
  }
  auto env = std::make_shared<platform::FakeEnvironment>();
  env->set("PATH", (dir / "bin").string());
  auto tools = video::service::VideoTools::create(dir / "tools", {}, {.environment = env});

  const auto cold_start = Clock::now();
  const auto cold = tools->status();
  const double cold_us = micros(Clock::now() - cold_start);
  const std::size_t cold_runs = testing::fake_tools::starts(log);

  std::vector<double> warm;
  warm.reserve(rounds);
  for (std::size_t i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    const auto status = tools->status();
    warm.push_back(micros(Clock::now() - start));
    if (status != cold) return fmt::print(stderr, "a warm status differs from the cold one\n"), 1;
  }
  const std::size_t runs_after = testing::fake_tools::starts(log);
  fs::remove_all(dir);

  std::sort(warm.begin(), warm.end());
  const double median = warm.empty() ? 0 : warm[warm.size() / 2];
  const double p99 = warm.empty() ? 0 : warm[std::min(warm.size() - 1, warm.size() * 99 / 100)];
  fmt::print("cold status: {:.0f} us ({} version probes)\n", cold_us, cold_runs);
  fmt::print("warm status: median {:.1f} us, p99 {:.1f} us over {} rounds, {} processes started\n", median, p99,
             rounds, runs_after - cold_runs);
  if (runs_after != cold_runs) return fmt::print(stderr, "a warm status started a process\n"), 1;
  if (median >= 200) return fmt::print(stderr, "the warm median is over the 200 us target\n"), 1;
  return 0;
}
