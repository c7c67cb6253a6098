// The records of the pages: the start-up state, items, progress, core events, queues,
// categories, schedules and start modes, pending additions and ZIP listings, and the argument
// records of the add windows and the properties dialog, and the status records: the browser
// integration, the video tools, update offers and the machine's profile, and the tools window's
// media records: the shrink forecast, the start request and the jobs.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/integration/integration_status.hpp"
#include "app/records/add_url_args.hpp"
#include "nuvex-video/tools/tool_update.hpp"
#include "app/records/update_info.hpp"
#include "nuvex-base/platform/system_profile.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-core/media/records/media_request.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

namespace m = core::manager;
namespace s = core::store;
// The answer of `next_schedule_runs`: [queue id, next start or null] per queue.
using NextRuns = std::vector<std::pair<std::string, std::optional<std::string>>>;

constexpr RecordEntry kPagesEntries[] = {
    record_entry<m::core::Bootstrap>("Bootstrap"),
    record_entry<s::DownloadItem>("DownloadItem"),
    record_entry<s::DownloadStatus>("DownloadStatus"),
    record_entry<m::jobs::JobProgress>("JobProgress"),
    record_entry<m::core::ItemDetails>("ItemDetails"),
    record_entry<m::core::ZipEntryView>("ZipEntry"),
    record_entry<nuvex::core::capture::CaptureSource>("CaptureSource"),
    record_entry<nuvex::core::capture::PendingCapture>("PendingCapture"),
    record_entry<nuvex::core::capture::PendingBatch>("PendingBatch"),
    record_entry<nuvex::core::capture::PendingVideo>("PendingVideo"),
    record_entry<m::core::CoreEvent>("CoreEvent"),
    record_entry<m::core::event::PendingPostAction>("PendingPostAction"),
    record_entry<s::Category>("Category"),
    record_entry<s::Queue>("Queue"),
    record_entry<s::Schedule>("Schedule"),
    record_entry<s::PostAction>("PostAction"),
    record_entry<m::capture::StartMode>("StartMode"),
    record_entry<NextRuns>("NextRuns"),
    record_entry<app::records::AddUrlArgs>("AddUrlArgs"),
    record_entry<nuvex::core::capture::SniffedStream>("SniffedStream"),
    record_entry<nuvex::core::capture::StreamArgs>("StreamArgs"),
    record_entry<m::capture::CaptureDecision>("CaptureDecision"),
    record_entry<m::capture::BatchDecision>("BatchDecision"),
    record_entry<m::capture::VideoDecision>("VideoDecision"),
    record_entry<m::core::ItemPatch>("ItemPatch"),
    record_entry<app::integration::IntegrationStatus>("IntegrationStatus"),
    record_entry<native_host::registration::BrowserStatus>("BrowserIntegrationRow"),
    record_entry<native_host::registration::Browser>("BrowserKind"),
    record_entry<video::tools::ToolsStatus>("ToolsStatus"),
    record_entry<video::tools::ToolInfo>("ToolInfo"),
    record_entry<video::tools::ToolSource>("ToolSource"),
    record_entry<video::tools::ToolUpdate>("ToolUpdate"),
    record_entry<app::records::UpdateInfo>("UpdateInfo"),
    record_entry<platform::SystemProfile>("SystemProfile"),
    record_entry<video::media::shrink::ShrinkPlan>("ShrinkPlan"),
    record_entry<nuvex::core::media::MediaRequest>("MediaRequest"),
    record_entry<nuvex::core::media::MediaJob>("MediaJob"),
    record_entry<nuvex::core::media::MediaOp>("MediaOp"),
    record_entry<nuvex::core::media::MediaJobState>("MediaJobState"),
};

}  // namespace

const Family& family_pages() {
  static const Family f{"pages", {}, kPagesEntries};
  return f;
}

}  // namespace nuvex::tools::records
