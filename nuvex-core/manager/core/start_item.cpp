#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/unix_time.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

std::expected<void, jobs::StartError> detail::CoreMembers::start_item(std::string_view id) {
  // The entry is reserved before anything else, so two starts of one item launch one job.
  std::optional<std::uint64_t> generation = core_.reserve_job(id);
  if (!generation) return {};  // running
  // The shutdown lists the entries when it begins: one reserved after that is never paused by it.
  if (shutting_down()) {
    release_job(id, *generation);
    return {};
  }
  std::optional<store::DownloadItem> item = core_.item(id);
  if (!item) {
    release_job(id, *generation);
    return std::unexpected(jobs::StartError{"unknown item", std::nullopt});
  }
  if (item->trashed || item->status == store::DownloadStatus::completed) {
    release_job(id, *generation);
    return {};
  }
  std::optional<store::DownloadItem> starting = save_item(id, [](store::DownloadItem& it) {
    items::set_item_status(it, store::DownloadStatus::connecting, "start");
    it.error.reset();
    it.last_try_at = unix_millis_now();
  });
  if (!starting) {  // deleted meanwhile
    release_job(id, *generation);
    return std::unexpected(jobs::StartError{"unknown item", std::nullopt});
  }
  auto job = launch_job(*starting, *generation);
  if (!job) {
    release_job(id, *generation);
    update_keep_awake();
    return std::unexpected(job.error());
  }
  // An item deleted (or its entry dropped) while the job was being launched keeps no job running.
  if (!core_.install_job(id, *generation, *job)) job->cancel();
  update_keep_awake();
  return {};
}

}  // namespace nuvex::core::manager::core
