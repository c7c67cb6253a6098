#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/hub/repo_file.hpp"
#include "nuvex-core/hub/suggestion.hpp"

namespace nuvex::core::hub {

// The files of a repository grouped by a key (a GGUF version's label), groups in key order.
using FileGroups = std::map<std::string, std::vector<const RepoFile*>, std::less<>>;

// Per group in key order: the key, the group's paths in byte order and their summed size.
std::vector<QuantVariant> group_file_totals(const FileGroups& groups);

// The projector file to take among candidates: F16 or FP16 first, then BF16, Q8_0, any other or
// no label, F32 or FP32 last (by `gguf_quant_label`); within a class the path first in byte order,
// of equal paths the earliest. Empty only for an empty list.
std::string preferred_gguf_file(std::span<const std::string_view> paths);

}  // namespace nuvex::core::hub
