// Times `suggest_files` over large repository listings in memory: a GGUF repository of many
// quantisations, each split into parts, with projector files, and an ordinary model repository
// of safetensors shards beside copies for other runtimes and precisions. Prints the median and
// the slowest of the rounds per listing.
//   bench-hub-choice [files] [rounds]   (defaults 5000 and 50)
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "nuvex-core/hub/suggestion.hpp"

namespace hub = nuvex::core::hub;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLabels[] = {"Q2_K", "Q3_K_S", "Q3_K_M", "Q4_0", "Q4_K_S", "Q4_K_M", "IQ4_XS", "Q5_K_S",
                                   "Q5_K_M", "Q6_K", "Q8_0", "BF16", "F16", "UD-Q4_K_XL", "MXFP4_MOE"};

// The six fixed entries count towards `count`, so a `count` below six still returns six files.
std::vector<hub::RepoFile> gguf_listing(std::size_t count) {
  std::vector<hub::RepoFile> files = {{".gitattributes", 2000, std::nullopt}, {"README.md", 9000, std::nullopt}};
  for (const char* p : {"mmproj-F32.gguf", "mmproj-BF16.gguf", "mmproj-F16.gguf", "mmproj-Q8_0.gguf"}) {
    files.push_back({p, 800'000'000, std::nullopt});
  }
  const std::size_t labels = std::size(kLabels);
  // With 5000 files and 15 labels this gives 333 parts per label; the floor of 1 keeps the "of"
  // number above zero when `count` is smaller than the label list.
  const std::size_t parts = std::max<std::size_t>(1, count / labels);
  for (std::size_t i = 0; files.size() < count; ++i) {
    const char* label = kLabels[i % labels];
    // Labels turn fastest: `i` 0 to 14 give part 1 of each label, and `i` 15 starts part 2 at the
    // first label again.
    const std::size_t part = i / labels + 1;
    // The label is both folder and part of the file name. Sizes differ by one byte from file to
    // file, while the hash is the same for all.
    files.push_back({fmt::format("{}/Model-{}-{:05}-of-{:05}.gguf", label, label, part, parts),
                     4'000'000'000ULL + i, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"});
  }
  return files;
}

std::vector<hub::RepoFile> other_listing(std::size_t count) {
  std::vector<hub::RepoFile> files = {{".gitattributes", 2000, std::nullopt}, {"config.json", 900, std::nullopt}};
  for (std::size_t i = 0; files.size() < count; ++i) {
    // Six consecutive files share one number, so `i` 0 to 5 are the forms of shard 0 and `i` 6
    // starts shard 1.
    const std::size_t n = i / 6;
    switch (i % 6) {
      case 0: files.push_back({fmt::format("model-{:05}.safetensors", n), 5'000'000'000ULL, std::nullopt}); break;
      case 1: files.push_back({fmt::format("model-{:05}.fp16.safetensors", n), 2'500'000'000ULL, std::nullopt}); break;
      case 2: files.push_back({fmt::format("pytorch_model-{:05}.bin", n), 5'000'000'000ULL, std::nullopt}); break;
      case 3: files.push_back({fmt::format("onnx/model-{:05}.onnx", n), 5'000'000'000ULL, std::nullopt}); break;
      case 4: files.push_back({fmt::format("tf_model-{:05}.h5", n), 5'000'000'000ULL, std::nullopt}); break;
      default: files.push_back({fmt::format("extra/head-{:05}.pt", n), 1'000'000ULL, std::nullopt}); break;
    }
  }
  return files;
}

void time_listing(const char* name, const std::vector<hub::RepoFile>& files, std::size_t rounds) {
  std::vector<double> ms;
  std::size_t chosen = 0;
  for (std::size_t r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    const hub::Suggestion s = hub::suggest_files(files, hub::RepoKind::model);
    // The clock is read before the vector grows and before `s` is destroyed, so neither counts
    // towards the round.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    chosen = s.files.size() + s.variants.size();
  }
  // Both figures below depend on this order. They also need at least one round, which `main`
  // ensures; with 50 rounds the median is the 26th smallest time.
  std::sort(ms.begin(), ms.end());
  fmt::print("{}: {} files, median {:.2f} ms, slowest {:.2f} ms ({} chosen files and versions)\n", name, files.size(),
             ms[ms.size() / 2], ms.back(), chosen);
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number parses as 0, which leaves only the fixed entries in each listing.
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 5000;
  const std::size_t rounds = std::max<std::size_t>(1, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50);
  time_listing("gguf", gguf_listing(count), rounds);
  time_listing("other", other_listing(count), rounds);
  return 0;
}
