#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/hub/hub_link.hpp"
#include "nuvex-core/hub/repo_file.hpp"
#include "nuvex-core/hub/suggestion.hpp"
#include "nuvex-core/hub_api/api_records.hpp"

// The model window's description of one repository at one revision.
namespace nuvex::core::hub {

struct HubFetch;

// JSON keys in this order.
struct HfRepo {
  RepoKind kind = RepoKind::model;
  std::string id;
  std::string sha;  // the commit the files are fetched from
  std::string revision;
  bool gated = false;
  bool is_private = false;
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> likes;
  std::optional<std::string> pipeline_tag;
  std::optional<std::string> library;
  bool gguf = false;
  std::vector<RepoFile> files;
  std::optional<std::string> path;  // where inside the repository the input pointed
  std::string page_url;
  std::string folder;
  Suggestion suggestion;
  bool operator==(const HfRepo&) const = default;
};
constexpr auto json_record(std::type_identity<HfRepo>) {
  using json::field;
  using R = HfRepo;
  return json::record<R>("HfRepo", field("kind", &R::kind), field("id", &R::id), field("sha", &R::sha),
                         field("revision", &R::revision), field("gated", &R::gated), field("private", &R::is_private),
                         field("downloads", &R::downloads), field("likes", &R::likes),
                         field("pipelineTag", &R::pipeline_tag), field("library", &R::library),
                         field("gguf", &R::gguf), field("files", &R::files), field("path", &R::path),
                         field("pageUrl", &R::page_url), field("folder", &R::folder),
                         field("suggestion", &R::suggestion));
}

// The listing address: endpoint, "/api/models/" or "/api/datasets/", the repo as it is,
// "/revision/", the revision (or "main") with all but ASCII letters and digits escaped, and
// "?blobs=true".
std::string listing_address(std::string_view endpoint, const HubRef& ref);

// A sibling as a file: its size, else its large-file size, else 0; the large-file checksum only
// when it is 64 hexadecimal characters (either case). None for an empty path.
std::optional<RepoFile> repo_file_of(const ApiSibling& sibling);

// Whether the answer's tags hold "gguf", or a file's name has the extension gguf (any case).
bool holds_gguf(const std::vector<std::string>& tags, const std::vector<RepoFile>& files);

// The description of the answer for the reference. The answer's id is taken only when it is an
// owner/name id (is_repo_id); an empty or unusual one gives the reference's repo. `models_folder`
// is hub_folder of the settings.
HfRepo repo_listing(std::string_view endpoint, const std::filesystem::path& models_folder, const HubRef& ref,
                    const ApiRepo& answer);

// The repository the input names, listed with the token; "hf:notFound" without a request for an
// input that names no repository (a file page or a download link included), else a code of
// fetch_hub_json.
std::expected<HfRepo, std::string> hf_repo(const HubFetch& fetch, std::string_view input);

}  // namespace nuvex::core::hub
