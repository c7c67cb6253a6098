#include <mutex>
#include <system_error>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/jobs/resume_relocation.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/placement/move_file.hpp"
#include "nuvex-core/manager/placement/move_journal.hpp"
#include "nuvex-core/manager/placement/same_path.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPauseFirst = "Pause the download before renaming or moving it";
constexpr std::string_view kUnknownItem = "unknown item";

// Whether anything is at `path` (a broken link counts); false when it cannot be examined.
bool examinable(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Moves `from` to `to`, making the folder first; nothing changes on failure. The messages are
// the system's, with the paths.
std::expected<void, CoreError> move_into_place(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) return std::unexpected(CoreError{"create " + to.parent_path().string() + ": " + ec.message(), std::nullopt});
  if (auto moved = placement::move_file(from, to); !moved) {
    return std::unexpected(CoreError{moved.error().message, std::nullopt});
  }
  return {};
}

// Where the item's file goes under a relocating patch: the new folder (else the old) joined with
// the cleaned new name, else the cleaned old one; an item not named yet keeps the name its stored
// resume state gives the file.
fs::path relocated_path(const store::DownloadItem& item, const ItemPatch& patch) {
  const fs::path dir = patch.save_dir ? fs::path(*patch.save_dir) : item.save_dir;
  if (patch.file_name) return dir / engine::naming::sanitize_file_name(*patch.file_name);
  if (item.file_name.empty()) {
    if (auto state = jobs::stored_resume_state(item); state && state->final_path.has_filename()) {
      return dir / state->final_path.filename();
    }
  }
  return dir / engine::naming::sanitize_file_name(item.file_name);
}

// The disk side of a relocating patch, before the record changes: a completed item's file, or
// the own part file of a stored resume state, moves to `target`. None when there is no file to
// move (a file that is not there is left to the record alone).
std::optional<placement::PendingMove> file_move(const store::DownloadItem& item, const fs::path& target,
                                                std::string_view part_suffix) {
  if (item.status == store::DownloadStatus::completed) {
    if (!engine::naming::is_plain_component(item.file_name)) return std::nullopt;
    const fs::path old_path = item.save_dir / item.file_name;
    if (!examinable(old_path) || placement::same_path(old_path, target)) return std::nullopt;
    return placement::PendingMove{.id = item.id, .from = old_path, .to = target, .target = target};
  }
  auto part = jobs::part_file_move(item, target, part_suffix);
  if (!part || !examinable(part->from)) return std::nullopt;
  return placement::PendingMove{.id = item.id, .from = part->from, .to = part->to, .target = target};
}

// Moves the file, its move recorded in the data folder until the row follows, so a process killed
// meanwhile finds the file where it is whole at its next start. A taken place is refused before
// anything is recorded.
std::expected<void, CoreError> move_recorded(const fs::path& data_dir, const placement::PendingMove& move) {
  if (examinable(move.to)) return std::unexpected(CoreError{move.to.string() + " already exists", std::nullopt});
  if (auto begun = placement::begin_move(data_dir, move); !begun) {
    return std::unexpected(CoreError{"record the move: " + begun.error(), std::nullopt});
  }
  if (auto moved = move_into_place(move.from, move.to); !moved) {
    placement::end_move(data_dir, move.id);
    return std::unexpected(moved.error());
  }
  return {};
}

}  // namespace

std::expected<store::DownloadItem, CoreError> Core::update_item(std::string_view id, const ItemPatch& patch) {
  bool running = false;
  {
    std::lock_guard lock(m_->state_mutex_);
    running = m_->state_.jobs.holds(id);
  }
  if (running && patch.relocating()) return std::unexpected(CoreError{std::string(kPauseFirst), std::nullopt});
  std::optional<store::DownloadItem> current = item(id);
  if (!current) return std::unexpected(CoreError{std::string(kUnknownItem), std::nullopt});
  // A folder relative to wherever the program runs would scatter files; only full paths are taken.
  if (patch.save_dir && !fs::path(*patch.save_dir).is_absolute()) {
    return std::unexpected(CoreError{"not an absolute folder: " + *patch.save_dir, std::nullopt});
  }

  const std::string part_suffix = m_->engine_->config()->part_suffix;
  const fs::path target = relocated_path(*current, patch);
  std::optional<placement::PendingMove> move;
  if (patch.relocating()) move = file_move(*current, target, part_suffix);
  if (move) {
    if (auto moved = move_recorded(m_->data_dir_, *move); !moved) return std::unexpected(moved.error());
  }

  std::optional<store::DownloadItem> saved = m_->save_item(id, [&](store::DownloadItem& item) {
    apply_item_patch(item, patch);
    if (!patch.relocating()) return;
    // The record names the file where it now lies (an old name is cleaned as the move cleaned it).
    if (!item.file_name.empty()) item.file_name = target.filename().string();
    jobs::set_stored_final_path(item, target, part_suffix);
  });
  if (move) placement::end_move(m_->data_dir_, move->id);  // the row names the new place now
  if (!saved) return std::unexpected(CoreError{std::string(kUnknownItem), std::nullopt});

  // The controls neither wait nor take the state lock, so they are called under it.
  std::lock_guard lock(m_->state_mutex_);
  const jobs::JobSlot* slot = m_->state_.jobs.find(id);
  if (slot != nullptr && slot->job) {
    const jobs::RunningJob& job = *slot->job;
    if (patch.speed_limit) job.set_speed_limit(*patch.speed_limit);
    if (patch.connections) job.set_connections(*patch.connections);
    if (!saved->final_url) {
      if (auto address = url::Url::parse(saved->url)) job.change_request(*address);
    }
  }
  return std::move(*saved);
}

}  // namespace nuvex::core::manager::core
