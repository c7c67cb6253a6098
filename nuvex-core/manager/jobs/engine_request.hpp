#pragma once

#include <expected>
#include <optional>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/manager/jobs/start_error.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-engine/core/job/stream_job_request.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// What an item's engine job starts from: its stored request rebuilt with the item's own values
// and the current settings, and its stored resume state.
namespace nuvex::core::manager::jobs {

// The stored request read back and rebuilt, in order: the item's folder; the item's file name
// when it has one and the stored request named a file, bytes were downloaded or a final address
// is known (else the engine names the file); `expect_file` from the name's extension; the item's
// connections (0 counts as 1) and speed limit; the settings' proxy, time-stamp flag, retries and
// HTTP version; the item's checksum text when it reads; the model-hub step; the settings' user
// agent when the request has none; the relay item id. "missing request" without one; "invalid
// stored request" (caused by the reader's message) when it does not read; the model-hub step's
// error. The model-hub step reads its variables and token files through `env`.
std::expected<engine::records::DownloadRequest, StartError> rebuild_engine_request(
    const store::DownloadItem& item, const settings::Settings& settings,
    const platform::Environment& env = platform::ProcessEnvironment());

// The stream job's request from the rebuilt one: address, headers, cookies, referrer, user agent,
// proxy, destination, connections, retries and speed limit; the format by the item's kind; remux
// allowed; the variant under "variant" of the stored request, best when absent or unreadable.
engine::core::StreamJobRequest stream_request_from(const engine::records::DownloadRequest& request,
                                                   const store::DownloadItem& item);

// The item's stored resume state; none when absent or unreadable (the transfer starts afresh).
std::optional<engine::records::ResumeState> stored_resume_state(const store::DownloadItem& item);

}  // namespace nuvex::core::manager::jobs
