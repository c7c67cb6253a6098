/*
 * Picks the files of a repository to select by default. suggest_files trims the focus, and
 * whole_suggestion sends the list one of three ways: a dataset is kept nearly whole, a repository
 * judged to be GGUF is grouped into versions by label, and any other model is filtered file by
 * file. A focus that matches files then replaces the selection. The steps keep views and pointers
 * into the caller's files while they work, but the result holds its own strings.
 */
#include "nuvex-core/hub/suggestion.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/hub/file_groups.hpp"
#include "nuvex-core/hub/quant_label.hpp"
#include "nuvex-core/hub/repo_path.hpp"

namespace nuvex::core::hub {

namespace {

// Compared with ">", so a file of exactly 64 MiB is not large. It decides both whether a
// repository counts as GGUF and which PyTorch files are dropped beside safetensors.
constexpr std::uint64_t kLargeFileLimit = 64ULL * 1024 * 1024;

// The versions recommended, in order of preference.
constexpr std::array<std::string_view, 16> kRecommendedLabels = {
    "Q4_K_M", "UD-Q4_K_XL", "Q4_K_XL", "Q4_K_S", "IQ4_XS",     "IQ4_NL", "Q4_0", "MXFP4",
    "MXFP4_MOE", "Q5_K_M", "UD-Q5_K_XL", "Q5_K_S", "Q6_K", "UD-Q6_K_XL", "Q8_0", "UD-Q8_K_XL"};

// Both take `file_extension_lower` of a path (short: no allocation).
bool is_weight_extension(const std::string& extension) {
  // Not the same set as is_pytorch_extension: safetensors counts here and ckpt does not, so a
  // large ckpt file does not stop a repository from being treated as GGUF.
  return extension == "safetensors" || extension == "bin" || extension == "pt" || extension == "pth";
}

bool is_pytorch_extension(const std::string& extension) {
  return extension == "pt" || extension == "bin" || extension == "pth" || extension == "ckpt";
}

// Whether the file name holds "mmproj" in any ASCII letter case: a vision projector.
bool is_projector(std::string_view path) {
  constexpr std::string_view kMark = "mmproj";
  const std::string_view name = file_name_of(path);
  // Adding on the left side matters: name.size() - kMark.size() would wrap around for a name
  // shorter than six characters.
  for (std::size_t i = 0; i + kMark.size() <= name.size(); ++i) {
    if (text::ascii_iequal(name.substr(i, kMark.size()), kMark)) return true;
  }
  return false;
}

bool treated_as_gguf(std::span<const RepoFile> files) {
  bool any_gguf = false;
  for (const RepoFile& file : files) {
    const std::string extension = file_extension_lower(file.path);
    // One large weight file settles the answer wherever it stands in the list, even after a GGUF
    // file was seen. A 10 MiB .bin file beside GGUF files changes nothing.
    if (file.size > kLargeFileLimit && is_weight_extension(extension)) return false;
    any_gguf = any_gguf || extension == "gguf";
  }
  return any_gguf;
}

// A version's label for a GGUF file that names none: its file name without every trailing
// ".gguf" and without the split suffix.
std::string fallback_label(std::string_view path) {
  std::string_view name = file_name_of(path);
  while (name.ends_with(".gguf")) name.remove_suffix(5);
  return std::string(without_split_suffix(name));
}

Suggestion gguf_suggestion(std::span<const RepoFile> files) {
  std::vector<std::string_view> projectors;
  FileGroups groups;
  for (const RepoFile& file : files) {
    if (!is_gguf_file(file.path)) continue;
    // Projectors stay out of the groups, so they neither add to a version's size nor get
    // recommended as a version.
    if (is_projector(file.path)) {
      projectors.push_back(file.path);
      continue;
    }
    auto label = gguf_quant_label(file.path);
    // Files with the same label form one version, so the parts of a split model are counted
    // together. The groups hold pointers to the elements of `files`, not copies.
    groups[label ? std::move(*label) : fallback_label(file.path)].push_back(&file);
  }
  std::vector<QuantVariant> versions = group_file_totals(groups);
  // The label breaks ties, so versions of equal size have a fixed order.
  std::stable_sort(versions.begin(), versions.end(), [](const QuantVariant& a, const QuantVariant& b) {
    return a.size != b.size ? a.size < b.size : a.label < b.label;
  });

  // Points into `versions`, which must not be reordered or moved from while this is in use.
  const QuantVariant* recommended = nullptr;
  // The preference list is the outer loop, so its order wins over size: with Q8_0 and Q5_K_M
  // present, Q5_K_M is taken.
  for (std::string_view wanted : kRecommendedLabels) {
    auto found = std::find_if(versions.begin(), versions.end(), [&](const QuantVariant& v) { return v.label == wanted; });
    if (found != versions.end()) {
      recommended = &*found;
      break;
    }
  }
  // Takes the middle version by size, the smaller of the two middle ones for an even count: index
  // 1 of 4, index 2 of 5. The empty check also keeps size() - 1 from wrapping.
  if (!recommended && !versions.empty()) recommended = &versions[(versions.size() - 1) / 2];

  Suggestion out;
  if (recommended) {
    out.variant = recommended->label;
    out.files = recommended->files;
  }
  // This runs even without a recommended version, so a repository whose only GGUF files are
  // projectors selects just the preferred one.
  if (!projectors.empty()) {
    std::string projector = preferred_gguf_file(projectors);
    out.files.push_back(projector);
    out.extras.push_back(std::move(projector));
  }
  // Comes last because `recommended` points into this vector. A single version leaves the list
  // empty, though `variant` still names it.
  if (versions.size() >= 2) out.variants = std::move(versions);
  return out;
}

// The path of which this one is a precision copy (X.fp16.ext of X.ext), when it is one.
std::optional<std::string> original_of_copy(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view stem = path.substr(0, dot);
  // With "unet/model.fp16.safetensors" the stem is "unet/model.fp16", and the result is
  // "unet/model.safetensors".
  for (std::string_view tag : {".fp16", ".fp32", ".bf16"}) {
    if (stem.ends_with(tag)) {
      return std::string(stem.substr(0, stem.size() - tag.size())) + std::string(path.substr(dot));
    }
  }
  return std::nullopt;
}

Suggestion other_model_suggestion(std::span<const RepoFile> files) {
  // A full pass comes first because an original, or the first safetensors file, may be listed
  // after the file it rules out.
  std::unordered_set<std::string_view> paths;
  paths.reserve(files.size());
  bool has_safetensors = false;
  for (const RepoFile& file : files) {
    paths.insert(file.path);
    has_safetensors = has_safetensors || has_extension(file.path, "safetensors");
  }
  Suggestion out;
  for (const RepoFile& file : files) {
    if (file.path == ".gitattributes" || is_other_format_file(file.path)) continue;
    const std::string extension = file_extension_lower(file.path);
    if (extension == "gguf") continue;
    // Small PyTorch files such as a 1 MiB "training_args.bin" stay, since they may not be weights.
    // Names starting with "pytorch_model" go at any size.
    if (has_safetensors && is_pytorch_extension(extension) &&
        (file.size > kLargeFileLimit || file_name_of(file.path).starts_with("pytorch_model"))) {
      continue;
    }
    // A precision copy is dropped only when its original is listed too, so a repository holding
    // just the fp16 file keeps it.
    if (auto original = original_of_copy(file.path); original && paths.contains(*original)) continue;
    out.files.push_back(file.path);
  }
  return out;
}

Suggestion whole_suggestion(std::span<const RepoFile> files, RepoKind kind) {
  if (kind == RepoKind::dataset) {
    Suggestion out;
    for (const RepoFile& file : files) {
      if (file.path != ".gitattributes") out.files.push_back(file.path);
    }
    return out;
  }
  return treated_as_gguf(files) ? gguf_suggestion(files) : other_model_suggestion(files);
}

bool under_focus(std::string_view path, std::string_view focus) {
  // The end or a "/" must follow the focus: "a/b" covers "a/b" and "a/b/c" but not "a/bc". The
  // size test comes first and guards the index.
  return path.starts_with(focus) && (path.size() == focus.size() || path[focus.size()] == '/');
}

}  // namespace

Suggestion suggest_files(std::span<const RepoFile> files, RepoKind kind, std::optional<std::string_view> focus) {
  std::string_view folder = focus.value_or(std::string_view());
  while (!folder.empty() && folder.front() == '/') folder.remove_prefix(1);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  // A focus that matches no file is ignored, and the suggestion for the whole repository stands.
  const bool focused = !folder.empty() && std::any_of(files.begin(), files.end(), [&](const RepoFile& file) {
    return under_focus(file.path, folder);
  });
  Suggestion out = whole_suggestion(files, kind);
  if (focused) {
    // Only the selection and the recommended label are reset; the versions and extras found for
    // the whole repository stay on offer.
    out.files.clear();
    out.variant.reset();
    for (const RepoFile& file : files) {
      if (under_focus(file.path, folder)) out.files.push_back(file.path);
    }
  }
  return out;
}

}  // namespace nuvex::core::hub
