// bench-tool-archive: the unpacking step of `install_tool_archive` for the ffmpeg release's two
// programs, against `tar -xJf ARCHIVE TOP/bin/ffmpeg TOP/bin/ffprobe` in the same run.
//
//   bench-tool-archive [rounds] [work folder] [ffmpeg stand-in] [ffprobe stand-in]
//   (defaults: 5, /tmp, Debian's libavcodec and libavformat: programs of a real build's size
//   class, machine code that xz compresses as it would the programs)
//
// The archive is made once per run with `tar -cJf` in the release's layout (TOP/bin/ffmpeg,
// TOP/bin/ffprobe, TOP/doc/...). Per round, alternating: (ours) `extract_archive_members` with
// the xz tar reader and `install_extracted_members` into a fresh folder, fsync included; (tar)
// the process `tar -xJf`, from its start to its end, into a fresh folder. Prints each round,
// the medians and the ratio; exits 1 when ours takes more than 1.1 x tar's median.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "nuvex-video/installs/archive_members.hpp"
#include "nuvex-video/releases/extracted_members.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kTop = "ffmpeg-master-latest-linux64-gpl";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path work = fs::path(argc > 2 ? argv[2] : "/tmp") / "vandu-bench-tool-archive";
  const fs::path ffmpeg = argc > 3 ? argv[3] : "/usr/lib/x86_64-linux-gnu/libavcodec.so.59";
  const fs::path ffprobe = argc > 4 ? argv[4] : "/usr/lib/x86_64-linux-gnu/libavformat.so.59";
  fs::remove_all(work);
  const fs::path tree = work / "tree" / kTop;
  fs::create_directories(tree / "bin");
  fs::create_directories(tree / "doc");
  fs::copy_file(ffmpeg, tree / "bin" / "ffmpeg");
  fs::copy_file(ffprobe, tree / "bin" / "ffprobe");
  fs::copy_file("/usr/share/common-licenses/GPL-3", tree / "doc" / "LICENSE");
  const fs::path archive = work / "ffmpeg-master-latest-linux64-gpl.tar.xz";
  if (run({"tar", "-cJf", archive.string(), "-C", (work / "tree").string(), kTop}) != 0) {
    std::fprintf(stderr, "cannot make the archive with tar\n");
    return 2;
  }
  std::printf("archive %s: %.1f MiB, programs %.1f + %.1f MiB\n", archive.c_str(),
              static_cast<double>(fs::file_size(archive)) / 1048576.0,
              static_cast<double>(fs::file_size(tree / "bin" / "ffmpeg")) / 1048576.0,
              static_cast<double>(fs::file_size(tree / "bin" / "ffprobe")) / 1048576.0);
  const std::vector<std::string> wanted{"ffmpeg", "ffprobe"};
  std::vector<double> ours;
  std::vector<double> tar;
  for (int round = 0; round < rounds; ++round) {
    const fs::path mine = work / fmt::format("ours-{}", round);
    fs::create_directories(mine);
    auto start = Clock::now();
    auto members = nuvex::video::installs::extract_archive_members(archive, nuvex::video::installs::ArchiveFormat::tar_xz,
                                                                   wanted, mine);
    if (!members) {
      std::fprintf(stderr, "unpacking failed: %s\n", members.error().message().c_str());
      return 2;
    }
    if (auto placed = nuvex::video::releases::install_extracted_members(std::move(*members), wanted, mine); !placed) {
      std::fprintf(stderr, "placing failed: %s\n", placed.error().message().c_str());
      return 2;
    }
    ours.push_back(seconds_since(start));
    const fs::path theirs = work / fmt::format("tar-{}", round);
    fs::create_directories(theirs);
    start = Clock::now();
    if (run({"tar", "-xJf", archive.string(), "-C", theirs.string(), std::string(kTop) + "/bin/ffmpeg",
             std::string(kTop) + "/bin/ffprobe"}) != 0) {
      std::fprintf(stderr, "tar -xJf failed\n");
      return 2;
    }
    tar.push_back(seconds_since(start));
    std::printf("round %d: ours %.3f s, tar %.3f s\n", round + 1, ours.back(), tar.back());
    fs::remove_all(mine);
    fs::remove_all(theirs);
  }
  const double ratio = median(ours) / median(tar);
  std::printf("median: ours %.3f s, tar -xJf %.3f s, ratio %.2f (target at most 1.10)\n", median(ours), median(tar), ratio);
  fs::remove_all(work);
  return ratio <= 1.10 ? 0 : 1;
}
