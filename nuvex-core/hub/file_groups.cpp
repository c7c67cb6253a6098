#include "nuvex-core/hub/file_groups.hpp"

#include <algorithm>

#include "nuvex-core/hub/quant_label.hpp"

namespace nuvex::core::hub {

namespace {

int projector_class(std::string_view path) {
  auto label = gguf_quant_label(path);
  if (!label) return 3;
  if (*label == "F16" || *label == "FP16") return 0;
  if (*label == "BF16") return 1;
  if (*label == "Q8_0") return 2;
  if (*label == "F32" || *label == "FP32") return 4;
  return 3;
}

}  // namespace

std::vector<QuantVariant> group_file_totals(const FileGroups& groups) {
  std::vector<QuantVariant> out;
  out.reserve(groups.size());
  for (const auto& [key, files] : groups) {
    QuantVariant group{key, {}, 0};
    group.files.reserve(files.size());
    for (const RepoFile* file : files) {
      group.files.push_back(file->path);
      group.size += file->size;
    }
    std::sort(group.files.begin(), group.files.end());
    out.push_back(std::move(group));
  }
  return out;
}

std::string preferred_gguf_file(std::span<const std::string_view> paths) {
  const std::string_view* best = nullptr;
  int best_class = 0;
  for (const std::string_view& path : paths) {
    const int c = projector_class(path);
    if (!best || c < best_class || (c == best_class && path < *best)) {
      best = &path;
      best_class = c;
    }
  }
  return best ? std::string(*best) : std::string();
}

}  // namespace nuvex::core::hub
