// bench-batches [rounds]: a 10,000-address pattern through Core::batch_from_pattern, then a
// Core::confirm_batch that picks every address (mode later), over a Core in a temporary data
// folder, each round in a fresh folder. Prints each step's wall time per round and the medians.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace {

using namespace nuvex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Takes a copy to sort and needs at least one value. With the default five rounds it returns the
// third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  // The range gives 10,000 addresses, the number the check after confirm_batch expects, so the two
  // must change together.
  const std::string pattern = "https://files.example.test/scans/page-[00001-10000].jpg";
  char folder[] = "/tmp/vandu-bench-batches-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const fs::path dir = folder;
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  std::vector<double> expands, confirms, totals;
  for (int r = 0; r < rounds; ++r) {
    const fs::path round = dir / ("round-" + std::to_string(r));
    core::manager::core::CoreOptions options;
    options.data_dir = round / "data";
    options.download_dir = core::settings::fixed_download_dir(round / "downloads");
    options.protection = protection;
    // Starting the core is left out of both timings.
    auto core = core::manager::core::start_core(std::move(options));
    if (!core) {
      std::fprintf(stderr, "%s\n", core.error().c_str());
      return 1;
    }
    const auto start = Clock::now();
    auto batch = (*core)->batch_from_pattern(pattern);
    const double expand = ms_since(start);
    if (!batch) {
      std::fprintf(stderr, "batch_from_pattern: %s\n", batch.error().c_str());
      return 1;
    }
    // The decision is filled between the two timed steps, so copying 10,000 addresses counts
    // towards neither.
    core::manager::capture::BatchDecision decision;
    // The id ties the decision to the batch made above, so both calls go to the same core.
    decision.id = batch->id;
    decision.mode = core::manager::capture::start_mode::Later{};
    for (const auto& entry : batch->entries) decision.urls.push_back(entry.url);
    const auto confirm_start = Clock::now();
    auto items = (*core)->confirm_batch(decision);
    const double confirm = ms_since(confirm_start);
    // A partial result also ends the run, because its time would not compare with a full batch.
    // The message picks its text by case, as error() may be read only when there is no value.
    if (!items || items->size() != 10000) {
      std::fprintf(stderr, "confirm_batch: %s\n", items ? "not every address was added" : items.error().c_str());
      return 1;
    }
    expands.push_back(expand);
    confirms.push_back(confirm);
    // Kept per round, because the median of sums can differ from the sum of medians. Steps of 10,
    // 20, 90 and 90, 30, 40 give totals 100, 50, 130 with median 100, while the two medians add up
    // to 60.
    totals.push_back(expand + confirm);
    std::printf("round %d: batch_from_pattern %.1f ms, confirm_batch %.1f ms, total %.1f ms\n", r, expand, confirm,
                expand + confirm);
  }
  // The target is only printed; missing it does not change the exit status.
  std::printf("median: batch_from_pattern %.1f ms, confirm_batch %.1f ms, total %.1f ms (target 1500 ms)\n",
              median(expands), median(confirms), median(totals));
  // With an error code the removal reports failure without throwing, so leftover files cannot fail
  // a finished run.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
