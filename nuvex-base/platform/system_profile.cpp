/*
 * Gathers processor count, memory, load and power state into one SystemProfile, mostly from small
 * text files under a root folder. SystemProfiler::read() calls the parsers one by one, and a
 * parser that returns none leaves only its own fields null. The load needs two samples, so the
 * profiler keeps the last CpuTimes behind a mutex and compares the next one with it.
 */
#include "nuvex-base/platform/system_profile.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace nuvex::platform {

namespace {

// A file that cannot be opened gives none, an empty one an empty string. Trailing blanks are cut
// so that callers can compare the value exactly.
std::optional<std::string> first_line(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line)) return std::string();
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

// Takes the whole text or nothing: "42" gives 42, while "", "42%", "-1" and a number beyond 64
// bits give none.
std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<CpuTimes> read_cpu_times(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  if (!in) return std::nullopt;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // The line for the whole machine is named exactly "cpu"; those of single processors, such as
    // "cpu0", are passed over.
    if (name != "cpu") continue;
    // user nice system idle iowait irq softirq steal (guest time is already within user)
    std::vector<std::uint64_t> v;
    std::string w;
    while (v.size() < 8 && words >> w) {
      auto n = number(w);
      if (!n) return std::nullopt;
      v.push_back(*n);
    }
    // Idle is the fourth column, so a shorter line is of no use; later columns that are absent
    // count as 0.
    if (v.size() < 4) return std::nullopt;
    v.resize(8, 0);
    CpuTimes t;
    // For "cpu 100 0 50 800 50 0 0 0" idle is 850 and the total 1000.
    t.idle = v[3] + v[4];
    for (std::uint64_t x : v) t.total += x;
    return t;
  }
  return std::nullopt;
}

std::optional<float> cpu_load_between(const CpuTimes& before, const CpuTimes& now) {
  // An equal total must be turned away as well, since the growth is the divisor below. If the
  // total grows by 200 and idle by 150, the load is 50 / 200 = 0.25.
  if (now.total <= before.total) return std::nullopt;
  std::uint64_t total = now.total - before.total;
  std::uint64_t idle = now.idle >= before.idle ? now.idle - before.idle : 0;
  std::uint64_t busy = total >= idle ? total - idle : 0;
  double load = std::min(1.0, static_cast<double>(busy) / static_cast<double>(total));
  return static_cast<float>(load);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> read_memory_mb(const std::filesystem::path& meminfo) {
  std::ifstream in(meminfo);
  if (!in) return std::nullopt;
  std::optional<std::uint64_t> total, available;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, value, unit;
    words >> key >> value >> unit;
    auto kb = number(value);
    // Lines that carry a bare count instead of a size in kB are skipped, not treated as an error.
    if (!kb || unit != "kB") continue;
    // Shifting by 10 divides by 1024: 16384000 kB becomes 16000 MiB.
    if (key == "MemTotal:") total = *kb >> 10;
    if (key == "MemAvailable:") available = *kb >> 10;
  }
  if (!total || !available) return std::nullopt;
  return std::pair{*total, *available};
}

std::optional<PowerState> read_power_state(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::filesystem::path> supplies;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    supplies.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the choice of battery repeatable, with BAT0
  // before BAT1.
  std::sort(supplies.begin(), supplies.end());
  PowerState state;
  bool mains_seen = false;
  std::optional<std::filesystem::path> battery;
  for (const auto& supply : supplies) {
    auto type = first_line(supply / "type");
    if (!type) continue;
    if (*type == "Mains" || *type == "USB") {
      mains_seen = true;
      // One supply that is online is enough: true is not taken back by a later "0", but a later
      // "1" does replace false. If `online` holds neither, the value stays as it was.
      if (first_line(supply / "online") == "1") state.on_ac = true;
      else if (!state.on_ac && first_line(supply / "online") == "0") state.on_ac = false;
    } else if (*type == "Battery" && !battery) {
      // A supply without a `present` file gives none, which differs from "0", so it counts as
      // present.
      if (first_line(supply / "present") != "0") battery = supply;
    }
  }
  state.has_battery = battery.has_value();
  if (!mains_seen && !battery) state.on_ac = true;
  if (battery) {
    if (auto capacity = first_line(*battery / "capacity")) {
      // A reading above 100 or one that is not a number leaves the percentage null instead of
      // being clamped.
      if (auto n = number(*capacity); n && *n <= 100) state.battery_percent = static_cast<std::uint8_t>(*n);
    }
    if (auto status = first_line(*battery / "status")) state.charging = *status == "Charging";
  }
  return state;
}

SystemProfiler::SystemProfiler(SystemProfileSources sources) : sources_(std::move(sources)) {
  // Empty functions are replaced once here, because read() calls both without checking them.
  if (!sources_.processors) sources_.processors = [] { return sysconf(_SC_NPROCESSORS_ONLN); };
  if (!sources_.battery_saver) sources_.battery_saver = [] { return false; };
}

SystemProfile SystemProfiler::read() {
  SystemProfile p;
  long processors = sources_.processors();
  // sysconf gives -1 on failure, which ends up as one thread just like 0.
  p.cpu_threads = processors > 0 ? static_cast<std::uint32_t>(std::min<long>(processors, UINT32_MAX)) : 1;
  if (auto memory = read_memory_mb(sources_.root / "proc/meminfo")) {
    p.memory_total_mb = memory->first;
    p.memory_free_mb = memory->second;
  }
  if (auto times = read_cpu_times(sources_.root / "proc/stat")) {
    // Comparing and storing happen under one lock, so each stored sample is the start of the next
    // caller's interval.
    std::lock_guard lock(sample_mutex_);
    if (sample_) p.cpu_load = cpu_load_between(*sample_, *times);
    sample_ = *times;
  }
  if (auto power = read_power_state(sources_.root / "sys/class/power_supply")) {
    p.on_ac = power->on_ac;
    p.has_battery = power->has_battery;
    p.battery_percent = power->battery_percent;
    p.charging = power->charging;
    p.battery_saver = sources_.battery_saver();
  }
  return p;
}

}  // namespace nuvex::platform
