#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/hub/hub_link.hpp"
#include "nuvex-core/hub/hub_token.hpp"
#include "nuvex-core/hub/repo_file.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"

// What the model window exchanges with the Core: where model files go and where the hub access
// comes from, which listed files are there already, and the files to add.
namespace nuvex::core::manager::capture {

// The queue model files go into by default.
inline constexpr std::string_view kModelQueueId = "huggingface";
inline constexpr std::string_view kModelQueueName = "Hugging Face";

// JSON keys in this order; the token itself is never part of it.
struct HfContext {
  std::string endpoint;
  std::optional<hub::TokenSource> token;
  std::string folder;
  std::optional<std::string> lm_studio;
  bool operator==(const HfContext&) const = default;
};
constexpr auto json_record(std::type_identity<HfContext>) {
  using json::field;
  using C = HfContext;
  return json::record<C>("HfContext", field("endpoint", &C::endpoint), field("token", &C::token),
                         field("folder", &C::folder), field("lmStudio", &C::lm_studio));
}

// The repository files to look for. `kind` reads "model" when absent.
struct HfPresentArgs {
  hub::RepoKind kind = hub::RepoKind::model;
  std::string id;
  std::string sha;
  std::vector<hub::RepoFile> files;
  std::string folder;
  bool operator==(const HfPresentArgs&) const = default;
};
constexpr auto json_record(std::type_identity<HfPresentArgs>) {
  using json::field;
  using A = HfPresentArgs;
  return json::record<A>("HfPresentArgs", field("kind", &A::kind).or_default(), field("id", &A::id),
                         field("sha", &A::sha), field("files", &A::files), field("folder", &A::folder));
}

// Repository paths, in the order asked; a path is in one list at most.
struct HfPresence {
  std::vector<std::string> on_disk;
  std::vector<std::string> listed;
  bool operator==(const HfPresence&) const = default;
};
constexpr auto json_record(std::type_identity<HfPresence>) {
  using json::field;
  return json::record<HfPresence>("HfPresence", field("onDisk", &HfPresence::on_disk),
                                  field("listed", &HfPresence::listed));
}

// The chosen files. `kind` reads "model" when absent; no `mode` means the model queue.
struct AddModel {
  hub::RepoKind kind = hub::RepoKind::model;
  std::string id;
  std::string sha;
  std::vector<hub::RepoFile> files;
  std::string folder;
  std::optional<StartMode> mode;
  bool operator==(const AddModel&) const = default;
};
constexpr auto json_record(std::type_identity<AddModel>) {
  using json::field;
  using A = AddModel;
  return json::record<A>("AddModel", field("kind", &A::kind).or_default(), field("id", &A::id), field("sha", &A::sha),
                         field("files", &A::files), field("folder", &A::folder), field("mode", &A::mode).or_default());
}

// The refusal of an id handed back by a page that is not an owner/name id (hub::is_repo_id).
std::string unusual_repository_id(std::string_view id);

// The order files are added in: those of at most 64 MiB first, then the larger; each group by
// path, comparing bytes.
void sort_for_adding(std::vector<hub::RepoFile>& files);

}  // namespace nuvex::core::manager::capture
