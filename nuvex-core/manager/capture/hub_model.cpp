#include "nuvex-core/manager/capture/hub_model.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/hub/file_address.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/log_target.hpp"
#include "nuvex-core/hub/model_folders.hpp"
#include "nuvex-core/hub/repo_path.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::capture {

namespace {

constexpr std::uint64_t kSmallModelFile = 64ull * 1024 * 1024;

std::string model_path_text(const std::filesystem::path& path) { return text::to_valid_utf8(path.string()); }

bool same_size_file_there(const std::filesystem::path& target, std::uint64_t size) {
  std::error_code ec;
  const auto status = std::filesystem::status(target, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  const std::uintmax_t length = std::filesystem::file_size(target, ec);
  return !ec && length == size;
}

// The model queue as it is made on first use: last in the list, two at a time, no limit, not
// running, an empty schedule that is off.
store::Queue new_model_queue(std::size_t queue_count) {
  store::Queue queue;
  queue.id = std::string(kModelQueueId);
  queue.name = std::string(kModelQueueName);
  queue.max_concurrent = 2;
  queue.speed_limit = 0;
  queue.position = static_cast<std::int64_t>(queue_count);
  return queue;
}

}  // namespace

std::string unusual_repository_id(std::string_view id) { return fmt::format("unusual repository id: {}", id); }

void sort_for_adding(std::vector<hub::RepoFile>& files) {
  std::stable_sort(files.begin(), files.end(), [](const hub::RepoFile& a, const hub::RepoFile& b) {
    const bool a_small = a.size <= kSmallModelFile;
    const bool b_small = b.size <= kSmallModelFile;
    if (a_small != b_small) return a_small;
    return a.path < b.path;
  });
}

}  // namespace nuvex::core::manager::capture

namespace nuvex::core::manager::core {

using capture::AddModel;
using capture::HfContext;
using capture::HfPresence;
using capture::HfPresentArgs;

HfContext Core::hf_context() const {
  const settings::Settings snapshot = settings();
  HfContext context;
  context.endpoint = hub::hub_endpoint(snapshot.hugging_face, user_environment());
  if (auto token = hub::hub_token(snapshot.hugging_face, user_environment())) context.token = token->source;
  context.folder = capture::model_path_text(hub::hub_folder(snapshot));
  if (auto lm_studio = hub::lm_studio_models_dir(user_environment())) context.lm_studio = capture::model_path_text(*lm_studio);
  return context;
}

std::expected<HfPresence, std::string> Core::hf_present(const HfPresentArgs& args) const {
  if (!hub::is_repo_id(args.id)) return std::unexpected(capture::unusual_repository_id(args.id));
  const std::string endpoint = hub::hub_endpoint(settings().hugging_face, user_environment());
  std::set<std::string, std::less<>> listed_urls;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, item] : m_->state_.items) {
      if (!item.trashed && item.status != store::DownloadStatus::failed) listed_urls.insert(item.url);
    }
  }
  HfPresence presence;
  for (const hub::RepoFile& file : args.files) {
    if (listed_urls.contains(hub::hub_resolve_url(endpoint, args.kind, args.id, args.sha, file.path))) {
      presence.listed.push_back(file.path);
      continue;
    }
    auto target = hub::safe_relative_path(args.folder, file.path);
    if (target && capture::same_size_file_there(*target, file.size)) presence.on_disk.push_back(file.path);
  }
  return presence;
}

std::expected<std::size_t, std::string> Core::hf_add(AddModel model) {
  if (!hub::is_repo_id(model.id)) return std::unexpected(capture::unusual_repository_id(model.id));
  const std::string endpoint = hub::hub_endpoint(settings().hugging_face, user_environment());
  capture::sort_for_adding(model.files);
  const std::filesystem::path folder(model.folder);
  std::vector<capture::NewDownload> downloads;
  downloads.reserve(model.files.size());
  for (const hub::RepoFile& file : model.files) {
    auto target = hub::safe_relative_path(folder, file.path);
    if (!target) return std::unexpected("unusual file name: " + file.path);
    capture::NewDownload download;
    download.url = hub::hub_resolve_url(endpoint, model.kind, model.id, model.sha, file.path);
    download.file_name = std::string(hub::file_name_of(file.path));
    download.save_dir = target->has_parent_path() ? target->parent_path() : folder;
    download.category = "other";
    download.description = model.id + " \u00b7 Hugging Face";
    if (file.sha256) download.checksum = "sha256:" + *file.sha256;
    if (file.size != 0) download.size = file.size;
    downloads.push_back(std::move(download));
  }
  if (downloads.empty()) return 0;
  const std::size_t count = downloads.size();
  if (model.mode) {
    auto added = add_items(std::move(downloads), *model.mode);
    if (!added) return std::unexpected(std::move(added.error()));
  } else {
    const std::vector<store::Queue> known = queues();
    const bool exists = std::any_of(known.begin(), known.end(),
                                    [](const store::Queue& q) { return q.id == capture::kModelQueueId; });
    // Making the queue saves it and announces the queue list.
    if (!exists) (void)upsert_queue(capture::new_model_queue(known.size()));
    auto added = add_items(std::move(downloads), capture::start_mode::Queue{std::string(capture::kModelQueueId)});
    if (!added) return std::unexpected(std::move(added.error()));
    start_queue(capture::kModelQueueId);
  }
  log::info(hub::kLogTarget, fmt::format("added {} files of {} from Hugging Face", count, model.id));
  return count;
}

}  // namespace nuvex::core::manager::core
