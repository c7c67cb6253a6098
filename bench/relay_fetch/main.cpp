// bench-relay-fetch: the relay range fetcher in both modes, against `sha256sum` of the same chunk
// in the same run. A chunk file lies in the outbox of a folder phone in the work folder (tmpfs
// by default); each fetch runs in a child process of its own (the USB worker, the relay state, the
// fetcher, every block pulled and dropped), so its peak memory is its own.
//
//   bench-relay-fetch [work folder] [rounds] [chunk MiB...]      (defaults: /dev/shm, 3, 16 64 192)
//
// Per chunk: sha256sum (a process, start to end); the verified stream with blocks of 64 KiB,
// 1 MiB, 4 MiB, 16 MiB and 64 MiB (each byte hashed twice: per block and whole); the staged file
// (received into a file in the work folder, hashed, read back). Medians of MB/s with the ratio to
// sha256sum's, and the peak memory above the child's start. Targets: verified stream at least
// 0.4 x sha256sum, staged file at least 0.3 x, peak at most block size + 40 MiB. Exits 1 when one
// is missed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"
#include "nuvex-engine/relay/fetcher/relay_fetcher.hpp"
#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/relay.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace relay = nuvex::engine::relay;
using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kMiB = 1048576;
constexpr std::string_view kPackage = "bench.relay";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Resident memory now, in KiB.
long rss_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string chunk_bytes(std::size_t size) {
  std::string out(size, '\0');
  std::mt19937_64 random(42);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t x = random();
    std::memcpy(out.data() + i, &x, 8);
  }
  return out;
}

double sha256sum_seconds(const fs::path& file) {
  const auto start = Clock::now();
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string path = file.string();
  char* argv[] = {const_cast<char*>("sha256sum"), path.data(), nullptr};
  if (posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "sha256sum cannot be started\n");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds_since(start);
}

struct FetchResult {
  double seconds = 0;
  long peak_above_start_kib = 0;
  bool ok = false;
};

// In the child: one fetch of the whole chunk; writes seconds and the start RSS to `report`.
int fetch_in_child(const fs::path& phones, const fs::path& staging, const relay::Staged& staged, int report) {
  const long start_rss = rss_kib();
  relay::Relay relay;
  relay::mtp::MtpWorkerOptions options;
  options.backend = [phones]() -> std::expected<std::unique_ptr<relay::mtp::MtpBackend>, std::string> {
    return relay::mtp::make_folder_backend(phones);
  };
  options.package_id = std::string(kPackage);
  const relay::mtp::MtpWorker usb = relay::mtp::start_mtp_worker(std::move(options));
  usb.scan();
  auto context = std::make_shared<relay::fetcher::RelayFetchContext>();
  context->download_id = "bench";
  relay.begin_download("bench", relay::DownloadStart{std::nullopt, "bench.bin", staged.length,
                                                     std::make_shared<relay::AtomicProgress>(), context->counters});
  relay.set_enabled(true);
  {
    auto state = relay.lock_state();
    relay::ActivePhone phone;
    phone.device_id = "bench-phone";
    nuvex::json::Object ready;
    ready.emplace("ready", true);
    phone.status = relay::PhoneStatus{nuvex::json::Value(std::move(ready)), relay.clock().now()};
    state->active_phone = std::move(phone);
    state->presence["bench-phone"] = nuvex::json::Object{};
    state->usb["bench-phone"] = "bench";
  }
  auto fetcher = relay::fetcher::RelayFetcher::open(relay::fetcher::FetcherPlace{relay, usb, staging},
                                                    relay::fetcher::RelayRange{true, 0, staged.length}, context,
                                                    staged.length);
  if (!fetcher) return 3;
  (void)relay.lock_state()->leases.at({"bench", fetcher->assignment_id()}).queue.try_send(staged);
  const auto start = Clock::now();
  std::uint64_t got = 0;
  for (;;) {
    auto block = fetcher->next_block();
    if (!block) return 4;
    if (!*block) break;
    got += (*block)->size();
  }
  const double seconds = seconds_since(start);
  if (got != staged.length) return 5;
  const double out[2] = {seconds, static_cast<double>(start_rss)};
  return write(report, out, sizeof out) == sizeof out ? 0 : 6;
}

FetchResult fetch_once(const fs::path& phones, const fs::path& staging, const relay::Staged& staged) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    _exit(fetch_in_child(phones, staging, staged, pipe_fds[1]));
  }
  close(pipe_fds[1]);
  double in[2] = {0, 0};
  const bool read_ok = read(pipe_fds[0], in, sizeof in) == sizeof in;
  close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  FetchResult result;
  result.ok = read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.seconds = in[0];
  result.peak_above_start_kib = usage.ru_maxrss - static_cast<long>(in[1]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::path("/dev/shm");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<std::uint64_t> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {16, 64, 192};
  const fs::path root = work / fmt::format("bench-relay-fetch-{}", getpid());
  const fs::path phones = root / "phones";
  const fs::path outbox = phones / "usb-1" / "Internal" / "Android" / "data" / std::string(kPackage) / "files" / "relay-outbox";
  fs::create_directories(outbox);
  std::ofstream(outbox / "vandu-relay.json") << R"({"deviceId":"bench-phone"})";
  const fs::path staging = root / "staging";
  const std::string object = "Internal/Android/data/" + std::string(kPackage) + "/files/relay-outbox/chunk.bin";
  const std::uint64_t block_sizes[] = {64 * 1024, kMiB, 4 * kMiB, 16 * kMiB, 64 * kMiB};
  bool missed = false;
  fmt::print("{:>9} {:>12} {:>10} {:>8} {:>14} {:>8}\n", "chunk MiB", "mode", "MB/s", "ratio", "peak MiB", "target");
  for (const std::uint64_t mib : sizes) {
    const std::string bytes = chunk_bytes(mib * kMiB);
    std::ofstream(outbox / "chunk.bin", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<double> sums;
    for (int r = 0; r < rounds; ++r) sums.push_back(sha256sum_seconds(outbox / "chunk.bin"));
    const double sum_rate = static_cast<double>(bytes.size()) / 1e6 / median(sums);
    fmt::print("{:>9} {:>12} {:>10.0f} {:>8} {:>14} {:>8}\n", mib, "sha256sum", sum_rate, "1.00", "-", "-");
    auto run_mode = [&](const std::string& mode, relay::Staged staged, double target, std::uint64_t block) {
      std::vector<double> secs;
      long peak = 0;
      for (int r = 0; r < rounds; ++r) {
        const FetchResult result = fetch_once(phones, staging, staged);
        if (!result.ok) {
          fmt::print(stderr, "{} of {} MiB failed\n", mode, mib);
          missed = true;
          return;
        }
        secs.push_back(result.seconds);
        peak = std::max(peak, result.peak_above_start_kib);
      }
      const double rate = static_cast<double>(bytes.size()) / 1e6 / median(secs);
      const double ratio = rate / sum_rate;
      const double peak_mib = static_cast<double>(peak) / 1024;
      const bool memory_ok = peak_mib <= static_cast<double>(block) / kMiB + 40;
      if (ratio < target || !memory_ok) missed = true;
      fmt::print("{:>9} {:>12} {:>10.0f} {:>8.2f} {:>14.1f} {:>8}\n", mib, mode, rate, ratio, peak_mib,
                 ratio >= target && memory_ok ? "met" : "MISSED");
    };
    for (const std::uint64_t block : block_sizes) {
      relay::Staged staged{object, relay::fetcher::sha256_hex(bytes), block, std::vector<std::string>{}, bytes.size()};
      for (std::size_t at = 0; at < bytes.size(); at += block) {
        staged.blocks->push_back(relay::fetcher::sha256_hex(std::string_view(bytes).substr(at, block)));
      }
      const std::string mode = block >= kMiB ? fmt::format("blocks {}M", block / kMiB) : fmt::format("blocks {}K", block / 1024);
      run_mode(mode, staged, 0.4, block);
    }
    run_mode("staged file", relay::Staged{object, relay::fetcher::sha256_hex(bytes), 0, std::nullopt, bytes.size()}, 0.3, 0);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return missed ? 1 : 0;
}
