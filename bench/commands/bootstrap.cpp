// bench-commands-bootstrap [items] [rounds]: the `bootstrap` command over a Core holding `items`
// downloads (10,000 by default) in a temporary data folder: the time from dispatch to reply of
// each round and the reply's size. Prints one line per round and the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/commands/timed_call.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/store/store.hpp"

namespace {

using namespace nuvex;
namespace cmd = nuvex::app::commands;

// Fills the store directly, before main starts the core on the same data folder with the same
// protection object. Returns false if the store does not open or at the first download it refuses,
// so a run never times a partly filled store.
bool seed(const std::filesystem::path& data, const std::shared_ptr<const platform::DataProtection>& protection, int items) {
  std::filesystem::create_directories(data);
  auto store = core::store::Store::open(data / "nuvex.db", protection);
  if (!store) return false;
  for (int i = 0; i < items; ++i) {
    core::store::DownloadItem item;
    item.id = "item-" + std::to_string(i);
    item.url = "https://files.example.test/releases/v" + std::to_string(i) + "/archive-" + std::to_string(i) + ".tar.gz";
    item.file_name = "archive-" + std::to_string(i) + ".tar.gz";
    item.save_dir = "/home/user/Downloads/Compressed";
    item.category = "compressed";
    // Sizes cycle from 1 MiB to 900 MiB: item 0 gets 1 MiB, item 899 gets 900 MiB and item 900
    // starts again at 1 MiB.
    item.size = 1048576ULL * static_cast<unsigned>(i % 900 + 1);
    // The size is optional, hence value_or. Item 1, of 2097152 bytes, counts as half done at
    // 1048576.
    item.downloaded = item.size.value_or(0) / 2;
    // One millisecond apart, so no two items share an added time and their order by time is their
    // order by number.
    item.added_at = 1700000000000LL + i;
    item.status = core::store::DownloadStatus::paused;
    if (!store->upsert_download(item)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal. Afterwards it holds the path of the created folder.
  char pattern[] = "/tmp/vandu-bench-commands-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  // Shared, because the seeding and the core's options both use this one key object.
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  if (!seed(dir / "data", protection, items)) {
    std::fprintf(stderr, "cannot seed the store\n");
    return 1;
  }
  core::manager::core::CoreOptions options;
  options.data_dir = dir / "data";
  options.download_dir = core::settings::fixed_download_dir(dir / "downloads");
  options.protection = protection;
  auto core = core::manager::core::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  auto app = std::make_shared<cmd::HeadlessApp>(*core);
  std::vector<double> times;
  std::size_t size = 0;
  for (int r = 0; r < rounds; ++r) {
    auto reply = bench::timed_call(app, "bootstrap");
    if (!reply) return 1;
    double ms = reply->ms;
    // Overwritten each round, so the summary shows the size of the last reply.
    size = reply->text.size();
    times.push_back(ms);
    std::printf("round %d: %.2f ms, %zu bytes\n", r + 1, ms, size);
  }
  // The median below is read by position, so the times have to be in order. With 15 rounds it is
  // index 7, the eighth smallest; with an even number it is the upper of the two middle values.
  std::sort(times.begin(), times.end());
  std::printf("bootstrap of %d items: median %.2f ms, reply %zu bytes (%.1f MiB)\n", items, times[times.size() / 2], size,
              static_cast<double>(size) / 1048576.0);
  // The app was built on the core, so it is let go first and the core second. The folder goes
  // last, since the core's data folder lies inside it.
  app.reset();
  core->reset();
  std::filesystem::remove_all(dir);
  return 0;
}
