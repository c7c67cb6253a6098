#include <fmt/format.h>

#include <system_error>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

namespace {

struct ResumePair {
  std::string id;
  bool waiting = false;
};

// The [id, waiting] pairs of the file's text; none when it is not such a list.
std::optional<std::vector<ResumePair>> read_pairs(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::nullopt;
  const json::Array* list = value->as_array();
  if (!list) return std::nullopt;
  std::vector<ResumePair> pairs;
  for (const json::Value& entry : *list) {
    const json::Array* pair = entry.as_array();
    if (!pair || pair->size() != 2) return std::nullopt;
    const std::string* id = (*pair)[0].as_string();
    const bool* waiting = (*pair)[1].as_bool();
    if (!id || !waiting) return std::nullopt;
    pairs.push_back({*id, *waiting});
  }
  return pairs;
}

}  // namespace

void detail::CoreMembers::resume_after_restart() {
  const std::filesystem::path path = data_dir_ / kResumeAfterRestartFile;
  std::optional<std::string> text = platform::read_whole_file(path);
  if (!text) return;  // the common case: no update left one
  // Gone before it is used, so a crash while resuming does not resume the same downloads again.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::optional<std::vector<ResumePair>> pairs = read_pairs(*text);
  if (!pairs) return;

  std::vector<std::string> starts;
  std::vector<std::string> waiting;
  for (const ResumePair& pair : *pairs) {
    std::optional<store::DownloadItem> found = core_.item(pair.id);
    if (!found || found->trashed || found->status == store::DownloadStatus::completed) continue;
    (pair.waiting ? waiting : starts).push_back(pair.id);
  }
  // The downloads that ran take their places first: a waiting one queued before them could be
  // started by the queue pump (already running) in a place that was theirs.
  if (!starts.empty()) {
    log::info(kLogTarget, fmt::format("continuing {} download(s) after restart", starts.size()));
    core_.start_items(starts);
  }
  // Back in line for the queue pump, like any queued item.
  for (const std::string& id : waiting) {
    (void)save_item(id, [](store::DownloadItem& item) {
      items::set_item_status(item, store::DownloadStatus::queued, "waiting after restart");
    });
  }
}

}  // namespace nuvex::core::manager::core
