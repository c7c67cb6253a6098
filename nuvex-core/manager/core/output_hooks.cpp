// The row of an item whose engine job makes or moves a file is written before the file work, so
// a process killed at any moment finds every file it left named by its own item.
#include <fmt/format.h>

#include <memory>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

namespace {

// The item takes the file's name and folder, so its row names the file the job works on.
void take_place(store::DownloadItem& item, const std::filesystem::path& final_path) {
  if (final_path.has_filename()) {
    item.file_name = engine::naming::plain_component(text::to_valid_utf8(final_path.filename().string()));
  }
  if (final_path.has_parent_path()) item.save_dir = final_path.parent_path();
}

}  // namespace

engine::core::OutputHooks detail::CoreMembers::output_hooks(const std::string& id, std::uint64_t generation) {
  std::weak_ptr<Core> weak = core_.weak_from_this();
  engine::core::OutputHooks hooks;
  // A hook of a launch that is no longer the item's (a delete with its files, a cancel) changes
  // nothing: the delete's own change already settled the row. Asked under the state lock, inside
  // the change, so no delete comes between the question and the change.
  const auto launch_is_current = [](CoreState& state, const std::string& item_id, std::uint64_t launch) {
    return state.jobs.holds_launch(item_id, launch);
  };
  // The state of a part file about to be made becomes the item's resume state: a later start,
  // after a crash before the first checkpoint too, starts over in that file under the same name.
  hooks.part_file = [weak, id, generation, launch_is_current](const engine::records::ResumeState& state) {
    auto core = weak.lock();
    if (!core) return;
    auto value = json::write_value(state);
    if (!value) {
      log::warn(kLogTarget, fmt::format("part file of {} not recorded: {}", id, value.error().message()));
      return;
    }
    detail::members(*core).save_item(id, [&](store::DownloadItem& item) {
      if (!launch_is_current(detail::members(*core).state_, id, generation)) return;
      item.resume = std::move(*value);
      take_place(item, state.final_path);
    });
  };
  // A complete file about to be checked and moved: the row says processing with the file's size,
  // the resume state kept, so a restart settles the file in place or resumes the part file.
  hooks.finishing = [weak, id, generation, launch_is_current](const std::filesystem::path& final_path,
                                                               std::uint64_t length) {
    auto core = weak.lock();
    if (!core) return;
    detail::members(*core).save_item(id, [&](store::DownloadItem& item) {
      if (!launch_is_current(detail::members(*core).state_, id, generation)) return;
      items::set_item_status(item, store::DownloadStatus::processing, "output");
      item.size = length;
      item.downloaded = length;
      take_place(item, final_path);
    });
  };
  return hooks;
}

}  // namespace nuvex::core::manager::core
