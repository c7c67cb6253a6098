#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

// The computer's capacity and power state, as the pages poll it to choose how much graphics work
// to do. Read from /proc and /sys under a root folder, so tests read fixture trees.
namespace nuvex::platform {

struct SystemProfile {
  std::uint32_t cpu_threads = 1;  // logical processors online, at least 1
  std::optional<std::uint64_t> memory_total_mb;  // MiB, rounded down; both null when unreadable
  std::optional<std::uint64_t> memory_free_mb;
  std::optional<float> cpu_load;  // busy share since the previous sample; null on the first
  std::optional<bool> on_ac;      // the five power keys are null when the power folder is unreadable
  std::optional<bool> has_battery;
  std::optional<std::uint8_t> battery_percent;  // 0..100, only with a battery
  std::optional<bool> charging;                 // only with a battery
  std::optional<bool> battery_saver;
  friend bool operator==(const SystemProfile&, const SystemProfile&) = default;
};
constexpr auto json_record(std::type_identity<SystemProfile>) {
  using json::field;
  using P = SystemProfile;
  return json::record<P>("SystemProfile", field("cpuThreads", &P::cpu_threads),
                         field("memoryTotalMb", &P::memory_total_mb), field("memoryFreeMb", &P::memory_free_mb),
                         field("cpuLoad", &P::cpu_load), field("onAc", &P::on_ac), field("hasBattery", &P::has_battery),
                         field("batteryPercent", &P::battery_percent), field("charging", &P::charging),
                         field("batterySaver", &P::battery_saver));
}

// Processor time of the whole machine, in the kernel's ticks.
struct CpuTimes {
  std::uint64_t idle = 0;   // idle + iowait
  std::uint64_t total = 0;  // user through steal
  friend bool operator==(const CpuTimes&, const CpuTimes&) = default;
};

// The first "cpu" line of `stat` (/proc/stat); none when it cannot be read.
std::optional<CpuTimes> read_cpu_times(const std::filesystem::path& stat);

// The busy share between two samples: null unless `now.total` grew; an idle count that went back
// counts as 0, and the share is at most 1.
std::optional<float> cpu_load_between(const CpuTimes& before, const CpuTimes& now);

// MemTotal and MemAvailable of `meminfo` in MiB; none when either is missing.
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_memory_mb(const std::filesystem::path& meminfo);

struct PowerState {
  std::optional<bool> on_ac;
  std::optional<bool> has_battery;
  std::optional<std::uint8_t> battery_percent;
  std::optional<bool> charging;
  friend bool operator==(const PowerState&, const PowerState&) = default;
};

// The supplies under `folder` (/sys/class/power_supply); none when the folder cannot be read.
// `onAc` from a Mains or USB supply's `online`, true when there is neither such a supply nor a
// battery (a desktop); a battery counts when its `present` is not "0".
std::optional<PowerState> read_power_state(const std::filesystem::path& folder);

struct SystemProfileSources {
  std::filesystem::path root = "/";
  // Logical processors online (sysconf); 0 is reported as 1.
  std::function<long()> processors;
  // Whether the system's battery saver is on; false when nothing says so.
  std::function<bool()> battery_saver = [] { return false; };
};

// Reads profiles one after another, keeping the processor-time sample of the previous call: the
// load covers the time since the last call of anyone, not of the caller.
class SystemProfiler {
 public:
  explicit SystemProfiler(SystemProfileSources sources = {});

  SystemProfile read();

 private:
  SystemProfileSources sources_;
  std::mutex sample_mutex_;  // "processor sample lock"
  std::optional<CpuTimes> sample_;
};

}  // namespace nuvex::platform
