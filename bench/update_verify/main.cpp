// bench-update-verify: the two signature checks of an update installation on one package, against
// `minisign -V` on the same file in the same run. The package (random bytes), a key pair without
// a password and a prehashed signature are made in a work folder first, outside the timing.
//
//   bench-update-verify [MiB] [rounds] [work folder]      (defaults: 200, 5, /tmp)
//
// Per round: (memory) `verify_with_key` on the bytes already in memory, as on the downloaded
// package; (disk) `verify_file_with_key`, the file hashed as it is read, as on the package read
// back; (minisign) the
// process `minisign -Vq -p PUB -m FILE -x SIG`, from its start to its end. Prints the medians and
// the ratios to minisign's; exits 1 when either check takes more than 1.1 x minisign's median.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/update/minisign.hpp"
#include "app/update/update_signature.hpp"
#include "nuvex-base/platform/whole_file.hpp"

extern char** environ;

namespace {

namespace up = nuvex::app::update;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::stoul(argv[1]) : 200;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
  const std::filesystem::path base = argc > 3 ? argv[3] : "/tmp";
  const std::filesystem::path work = base / fmt::format("vandu-update-verify-{}", ::getpid());
  std::filesystem::create_directories(work);
  const auto package = work / "vandu-setup.run";
  const auto pub = work / "key.pub";
  const auto sec = work / "key.sec";
  const auto sig = work / "vandu-setup.run.minisig";
  {
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::ofstream out(package, std::ios::binary);
    for (std::size_t i = 0; i < mib; ++i) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  if (run({"/usr/bin/minisign", "-G", "-W", "-f", "-p", pub, "-s", sec}) != 0 ||
      run({"/usr/bin/minisign", "-S", "-s", sec, "-m", package, "-x", sig}) != 0) {
    std::fprintf(stderr, "bench-update-verify: minisign could not make the key or the signature\n");
    std::filesystem::remove_all(work);
    return 2;
  }
  const std::string key = up::minisign_text_as_base64(*nuvex::platform::read_whole_file(pub));
  const std::string signature = up::minisign_text_as_base64(*nuvex::platform::read_whole_file(sig));
  const std::string bytes = *nuvex::platform::read_whole_file(package);
  auto view = [](const std::string& b) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
  };

  std::vector<double> memory, disk, minisign;
  bool all_passed = true;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    all_passed &= up::verify_with_key(key, view(bytes), signature, "vandu-setup.run").has_value();
    memory.push_back(seconds_since(start));

    start = Clock::now();
    all_passed &= up::verify_file_with_key(key, package, signature, "vandu-setup.run").has_value();
    disk.push_back(seconds_since(start));

    start = Clock::now();
    all_passed &= run({"/usr/bin/minisign", "-Vq", "-p", pub, "-m", package, "-x", sig}) == 0;
    minisign.push_back(seconds_since(start));
  }
  std::filesystem::remove_all(work);
  if (!all_passed) {
    std::fprintf(stderr, "bench-update-verify: a check failed\n");
    return 2;
  }
  const double m = median(memory), d = median(disk), v = median(minisign);
  std::printf("%zu MiB, %d rounds (medians)\n", mib, rounds);
  std::printf("memory   %.3f s  %.2f x minisign\n", m, m / v);
  std::printf("disk     %.3f s  %.2f x minisign\n", d, d / v);
  std::printf("minisign %.3f s\n", v);
  return m <= 1.1 * v && d <= 1.1 * v ? 0 : 1;
}
