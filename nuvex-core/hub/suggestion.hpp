#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/hub/hub_link.hpp"
#include "nuvex-core/hub/repo_file.hpp"

// Which files of a repository the model window ticks, and the versions of a GGUF model it offers.
namespace nuvex::core::hub {

// One version of a GGUF model: its label, its files in byte order and their summed size.
struct QuantVariant {
  std::string label;
  std::vector<std::string> files;
  std::uint64_t size = 0;
  bool operator==(const QuantVariant&) const = default;
};
constexpr auto json_record(std::type_identity<QuantVariant>) {
  using json::field;
  using V = QuantVariant;
  return json::record<V>("QuantVariant", field("label", &V::label), field("files", &V::files), field("size", &V::size));
}

struct Suggestion {
  std::vector<QuantVariant> variants;  // by size, then label; only with two versions or more
  std::optional<std::string> variant;  // the recommended version's label
  std::vector<std::string> extras;     // goes with any version: the chosen vision projector
  std::vector<std::string> files;      // the recommended selection
  bool operator==(const Suggestion&) const = default;
};
constexpr auto json_record(std::type_identity<Suggestion>) {
  using json::field;
  using S = Suggestion;
  return json::record<S>("Suggestion", field("variants", &S::variants), field("variant", &S::variant),
                         field("extras", &S::extras), field("files", &S::files));
}

// The suggestion for a repository's files (in the hub's order). A dataset: everything but
// ".gitattributes". A GGUF model (no weight file over 64 MiB, some ".gguf"): the recommended
// version and the best projector. Any other model: the files one runtime needs, without other
// runtimes' formats, PyTorch duplicates of safetensors weights and precision copies. A focus (the
// folder a link pointed into) that holds files selects exactly those, without a recommendation.
Suggestion suggest_files(std::span<const RepoFile> files, RepoKind kind,
                         std::optional<std::string_view> focus = std::nullopt);

}  // namespace nuvex::core::hub
