// bench-records-bootstrap [items] [rounds]: writing a `Bootstrap` of `items` downloads (10,000 by
// default), each with a stored request, as compact text, against nlohmann::ordered_json's dump of
// the same tree (built once, keys in the same order) in the same run. Prints one line per round,
// the medians and their ratio; exits 1 when the record writer's median is above 40 ms or slower
// than the dump.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace {

using namespace nuvex;

// Builds one Bootstrap in memory and times two ways of turning it into text, round by round. An
// untimed first write supplies the text that is parsed into the ordered_json tree, so both writers
// work from equal data. Each round times the record writer and then the dump, each producing a
// fresh string, and the two lists of times are reduced to medians that decide the exit code.
core::manager::core::Bootstrap sample(int items) {
  core::manager::core::Bootstrap boot;
  boot.version = std::string(core::manager::core::kAppVersion);
  boot.settings = core::settings::Settings::defaults(core::settings::fixed_download_dir("/home/user/Downloads"));
  boot.data_dir = "/home/user/.local/share/Vandu";
  for (int i = 0; i < items; ++i) {
    core::store::DownloadItem item;
    item.id = "item-" + std::to_string(i);
    item.url = "https://files.example.test/releases/v" + std::to_string(i) + "/archive-" + std::to_string(i) + ".tar.gz";
    item.file_name = "archive-" + std::to_string(i) + ".tar.gz";
    item.save_dir = "/home/user/Downloads/Compressed";
    item.category = "compressed";
    item.queue_id = "main";
    // Sizes cycle through 1 to 900 MiB: item 0 gets 1 MiB, item 899 gets 900 MiB and item 900
    // starts again at 1 MiB.
    item.size = 1048576ULL * static_cast<unsigned>(i % 900 + 1);
    item.downloaded = item.size.value_or(0) / 2;
    item.added_at = 1700000000000LL + i;
    item.status = core::store::DownloadStatus::paused;
    item.connections = 8;
    item.request = json::Value(json::Object{
        {"url", json::Value(item.url)},
        {"referer", json::Value("https://files.example.test/releases/")},
        {"headers", json::Value(json::Array{json::Value(json::Array{json::Value("Accept"), json::Value("*/*")}),
                                            json::Value(json::Array{json::Value("Accept-Language"), json::Value("en")})})},
        {"connections", json::Value(std::uint64_t{8})},
    });
    boot.items.push_back(std::move(item));
  }
  return boot;
}

// Takes its own copy, so sorting leaves the caller's order of rounds alone. The vector must hold
// at least one value; with an even count the upper middle is returned, so four values give the
// third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  const auto boot = sample(items);
  auto first = json::write_text(boot);
  if (!first) {
    std::fprintf(stderr, "%s\n", first.error().message().c_str());
    return 1;
  }
  // ordered_json keeps keys in the order they were parsed, which lets its dump be compared with
  // the record text byte for byte. A difference is only noted and does not change the exit code.
  const auto tree = nlohmann::ordered_json::parse(*first);
  if (tree.dump() != *first) std::fprintf(stderr, "note: the dump differs from the record text\n");
  std::vector<double> ours, theirs;
  std::size_t size = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    auto text = json::write_text(boot);
    double a = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    std::string dumped = tree.dump();
    double b = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Checked after both clocks have been read, so the test is in neither figure.
    if (!text) return 1;
    size = text->size();
    ours.push_back(a);
    theirs.push_back(b);
    std::printf("round %d: records %.2f ms, ordered_json %.2f ms (%zu bytes)\n", r + 1, a, b, dumped.size());
  }
  const double m = median(ours), n = median(theirs);
  std::printf("Bootstrap of %d items, %zu bytes: records median %.2f ms, ordered_json median %.2f ms, ratio %.2f\n",
              items, size, m, n, m / n);
  // Both limits must hold: medians of 38 ms against 35 ms fail although 38 is under 40, while a
  // tie passes.
  return m <= 40.0 && m <= n ? 0 : 1;
}
