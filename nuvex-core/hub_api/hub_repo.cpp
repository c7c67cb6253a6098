/*
 * Turns an input naming a repository into its full description. hf_repo parses the input, fetches
 * the listing as an ApiRepo and passes it to repo_listing, which sends no request and fills the
 * HfRepo. The order there matters: the id is chosen before the page address and folder are built
 * from it, and the files are converted before the GGUF flag and the suggestion are worked out.
 */
#include "nuvex-core/hub_api/hub_repo.hpp"

#include <algorithm>
#include <variant>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/log_target.hpp"
#include "nuvex-core/hub/model_folders.hpp"
#include "nuvex-core/hub/repo_path.hpp"
#include "nuvex-core/hub_api/fetch_hub_json.hpp"
#include "nuvex-core/hub_api/hub_error.hpp"
#include "nuvex-core/hub_api/hub_search.hpp"

namespace nuvex::core::hub {

namespace {

bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char ch) {
           return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
         });
}

std::string chosen_id(const HubRef& ref, const std::string& answered) {
  if (answered.empty()) return ref.repo;
  // The id becomes part of the page address and of a local folder path, so the answer's text is
  // used only in the expected form.
  if (is_repo_id(answered)) return answered;
  log::warn(kLogTarget, "unusual repository id in the hub's answer; the asked one is used", {{"repo", ref.repo}});
  return ref.repo;
}

std::string folder_of(const std::filesystem::path& models_folder, RepoKind kind, std::string_view id) {
  std::filesystem::path folder = models_folder;
  if (kind == RepoKind::dataset) folder /= "datasets";
  std::size_t start = 0;
  // Adds the id part by part, so the platform's own separator stands between folders. For
  // "owner/name" the first round adds "owner" and sets start to 6; the second adds "name" and
  // finds no further slash.
  while (start <= id.size()) {
    const std::size_t slash = id.find('/', start);
    folder /= std::string(id.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // The folder goes into a JSON record, whose text must be UTF-8, while a file system path may
  // hold other bytes.
  return text::to_valid_utf8(folder.string());
}

}  // namespace

std::string listing_address(std::string_view endpoint, const HubRef& ref) {
  std::string address(endpoint);
  address += ref.kind == RepoKind::dataset ? "/api/datasets/" : "/api/models/";
  address += ref.repo;
  address += "/revision/";
  // A revision may contain "/", as "refs/pr/1" does; unescaped, it would read as further segments
  // of the address.
  address += encode_all_but_alphanumeric(ref.revision.value_or("main"));
  // Asks the hub to include file sizes and large-file records, which repo_file_of reads.
  address += "?blobs=true";
  return address;
}

std::optional<RepoFile> repo_file_of(const ApiSibling& sibling) {
  if (sibling.rfilename.empty()) return std::nullopt;
  RepoFile file;
  file.path = sibling.rfilename;
  // A size that is present wins even when it is 0; the large-file size is used only when the key
  // is missing.
  if (sibling.size) {
    file.size = *sibling.size;
  } else if (sibling.lfs && sibling.lfs->size) {
    file.size = *sibling.lfs->size;
  }
  // A checksum in any other form is left out, but the file itself is still listed.
  if (sibling.lfs && sibling.lfs->sha256 && is_sha256_hex(*sibling.lfs->sha256)) file.sha256 = sibling.lfs->sha256;
  return file;
}

bool holds_gguf(const std::vector<std::string>& tags, const std::vector<RepoFile>& files) {
  if (has_gguf_tag(tags)) return true;
  return std::any_of(files.begin(), files.end(), [](const RepoFile& file) { return is_gguf_file(file.path); });
}

HfRepo repo_listing(std::string_view endpoint, const std::filesystem::path& models_folder, const HubRef& ref,
                    const ApiRepo& answer) {
  HfRepo repo;
  repo.kind = ref.kind;
  repo.id = chosen_id(ref, answer.id);
  repo.revision = ref.revision.value_or("main");
  // When the answer has no commit, the revision's name takes its place, so this may hold "main"
  // instead of a hash.
  repo.sha = answer.sha.empty() ? repo.revision : answer.sha;
  repo.gated = gated_flag(answer.gated);
  repo.is_private = answer.is_private;
  repo.downloads = answer.downloads;
  repo.likes = answer.likes;
  repo.pipeline_tag = answer.pipeline_tag;
  repo.library = answer.library_name;
  for (const ApiSibling& sibling : answer.siblings) {
    // Entries with an empty path give no file and are skipped.
    if (auto file = repo_file_of(sibling)) repo.files.push_back(std::move(*file));
  }
  repo.gguf = holds_gguf(answer.tags, repo.files);
  repo.path = ref.path;
  repo.page_url = std::string(endpoint) + "/" + (ref.kind == RepoKind::dataset ? "datasets/" : "") + repo.id;
  repo.folder = folder_of(models_folder, ref.kind, repo.id);
  std::optional<std::string_view> focus;
  // A view into ref.path, which outlives the suggest_files call.
  if (ref.path) focus = *ref.path;
  repo.suggestion = suggest_files(repo.files, ref.kind, focus);
  return repo;
}

std::expected<HfRepo, std::string> hf_repo(const HubFetch& fetch, std::string_view input) {
  const std::string endpoint = hub_endpoint(fetch.settings.hugging_face, fetch.env);
  auto link = parse_hub_link(input, endpoint);
  // Points into `link`, which must stay alive until the last use of the reference below. A failed
  // parse and a link of another kind both leave it null.
  const RepoLink* repo_link = link ? std::get_if<RepoLink>(&*link) : nullptr;
  if (!repo_link) return std::unexpected(std::string(code(HubErrorKind::NotFound)));
  // Asks for the token to be sent, since the hub lists a private repository only to an account
  // with access.
  auto answer = fetch_hub_json<ApiRepo>(fetch, listing_address(endpoint, repo_link->ref), true);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return repo_listing(endpoint, hub_folder(fetch.settings), repo_link->ref, *answer);
}

}  // namespace nuvex::core::hub
