/*
 * Runs one FTP download from address to finished file. `run` validates the address, probes the
 * server, checks a saved state against the answer and then has `prepare_output_and_table` open the
 * part file and build the table and writer. The supervisor fetches the ranges through sources made
 * from a shared `FtpContext`. The probe decides much of what follows: without a restart at offsets
 * there is no resuming and only one connection. Failures up to the preparation return early
 * through `failed_run`.
 */
#include "nuvex-engine/transfer/ftp_transfer.hpp"

#include <utility>

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/ftp/ftp_context.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"
#include "nuvex-engine/segmented/supervisor.hpp"
#include "nuvex-engine/segmented/table_source.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"
#include "nuvex-engine/transfer/run_context_start.hpp"
#include "nuvex-engine/transfer/ftp_saved_state.hpp"
#include "nuvex-engine/transfer/part_file_notice.hpp"
#include "nuvex-engine/transfer/reopen_part_file.hpp"
#include "nuvex-engine/transfer/saved_state_check.hpp"
#include "nuvex-engine/transfer/segmented_result.hpp"
#include "nuvex-engine/transfer/writer_start.hpp"

namespace nuvex::engine::transfer {

namespace {

constexpr std::string_view ftp_transfer_log = "nuvex_engine::transfer";

using Error = records::EngineError;

// What the preparation hands to the supervisor.
struct Prepared {
  // Shared, because the writer, the job's source and the running transfer all use the same table.
  std::shared_ptr<segmented::SegmentTable> table;
  std::shared_ptr<segmented::SegmentWriter> writer;
  std::filesystem::path part_path;
  std::filesystem::path final_path;
};

std::shared_ptr<http::RemoteInfo> remote_info(const ftp::FtpProbe& probe, const std::optional<records::ResumeState>& resume) {
  auto info = std::make_shared<http::RemoteInfo>();
  info->total = probe.size;
  info->final_url = probe.url;
  info->file_name = probe.file_name;
  // A resumed download keeps the name it was saved under, even if the probe now suggests another.
  if (resume && resume->final_path.has_filename()) info->file_name = resume->final_path.filename().string();
  info->content_type = probe.content_type;
  info->last_modified = probe.last_modified;
  info->ranged = probe.resumable;
  info->accepts_ranges = probe.resumable;
  return info;
}

// The part file, table and writer: the saved part file and ranges when resuming, else a new
// part file (sized when the server restarts at offsets) and a fresh table.
std::expected<Prepared, Error> prepare_output_and_table(const core::SegmentedRun& run, const ftp::FtpProbe& probe,
                                                        const SavedStateVerdict& verdict) {
  const auto config = run.engine->config();
  std::optional<storage::File> file;
  Prepared prepared;
  if (verdict.resume) {
    const auto& state = *verdict.resume;
    // The saved ranges mean nothing without the total they divide, so a state without a size is
    // refused before its part file is touched.
    if (!state.total_size) return std::unexpected(Error::invalid_resume_state("no size"));
    auto reopened = reopen_part_file(state.part_path);
    if (!reopened) return std::unexpected(reopened.error());
    file = std::move(*reopened);
    // Built from the saved segments, so the ranges already written are not fetched again.
    prepared.table = std::make_shared<segmented::SegmentTable>(state.segments, *state.total_size, config->min_split_size);
    prepared.part_path = state.part_path;
    prepared.final_path = state.final_path;
  } else {
    // Both are needed: without a size there is nothing to reserve, and without restarts the file
    // is written from the start in one go. For an unsized file the size passed below is just 0.
    const bool sized = probe.size.has_value() && probe.resumable;
    // The facts that identify the server's file, handed on with the part file's notice. Size and
    // modification time are the two values `ftp_file_changed` compares on a later resume.
    records::ResumeState facts;
    facts.kind = records::ResumeKind::Ftp;
    facts.url = probe.url;
    facts.final_url = probe.url;
    facts.total_size = probe.size;
    facts.last_modified = probe.last_modified;
    auto output = storage::prepare_output(run.request.destination, probe.file_name, config->part_suffix, sized,
                                          probe.size.value_or(0), verdict.set_aside_final_path,
                                          part_file_notice(run.hooks, std::move(facts)));
    if (!output) return std::unexpected(output.error());
    // The job is told when an existing part file was in the way; the download itself goes on.
    if (auto notice = storage::part_in_the_way_notice(*output)) run.job->emit(core::job_event::Warning{*notice});
    file = std::move(output->file);
    prepared.table = std::make_shared<segmented::SegmentTable>(probe.size, config->min_split_size, probe.resumable);
    prepared.part_path = output->part_path;
    prepared.final_path = output->final_path;
  }
  {
    // The inner block ends the lock on the job's metadata before the writer is started and the
    // source is set, so neither step runs while it is held.
    auto meta = run.job->lock_meta();
    if (!meta) return std::unexpected(meta.error());
    (*meta)->url = probe.url;
    (*meta)->final_url = probe.url;
    (*meta)->total = probe.size;
    (*meta)->etag = std::nullopt;
    (*meta)->last_modified = probe.last_modified;
    (*meta)->part_path = prepared.part_path;
    (*meta)->final_path = prepared.final_path;
    (*meta)->resumable = probe.resumable;
  }
  // The file moves into the writer here, so this function must not use it afterwards.
  auto writer = start_http_writer(std::move(*file), prepared.table, *run.engine);
  if (!writer) return std::unexpected(writer.error());
  prepared.writer = *writer;
  // Comes after the table and writer exist, since the job's source is made from both.
  if (auto set = run.job->set_source(core::JobSource{segmented::make_table_source(prepared.table, prepared.writer)});
      !set) {
    return std::unexpected(set.error());
  }
  return prepared;
}

}  // namespace

core::SegmentedResult FtpTransfer::run(core::SegmentedRun run) {
  // Taken before the probe, so the time handed to the finish includes connecting and retries.
  const auto started = run.job->clock().now();
  const auto config = run.engine->config();
  const std::uint32_t max_retries = run.request.max_retries.value_or(config->max_retries);
  // A saved state's address wins over the one in the request.
  auto address = core::parse_address(run.saved ? run.saved->url : run.request.url);
  if (!address) return failed_run(address.error());
  auto checked = ftp::validate_ftp_url(*run.engine, *address, run.request.auth);
  if (!checked) return failed_run(checked.error());
  // Constant and shared, because the context and the sources made later all refer to it.
  auto target = std::make_shared<const ftp::FtpTarget>(std::move(*checked));

  // Every wait of the transfer is on the job's clock.
  ftp::FtpNetwork network = network_;
  // Set on a local copy, so `network_` does not keep a pointer to the clock of a job that has
  // ended.
  network.clock = &run.job->clock();
  auto opened = ftp::FtpContext::open(target, *address, *run.job, max_retries, network);
  if (auto* failure = std::get_if<segmented::FetchFailure>(&opened)) {
    // A failure while a stop was requested is not reported as such. It falls through to the next
    // check, which finds no probe and returns the stop's reason.
    if (!run.job->stop_source().stop_requested()) return failed_run(failure->error);
  }
  if (!std::holds_alternative<ftp::FtpProbe>(opened)) return failed_run(core::stop_error(run.job->stop_reason()));
  auto probe = std::move(std::get<ftp::FtpProbe>(opened));

  // The saved state is checked against what the server said: a file that changed is never
  // resumed (its part file stays), one the server cannot restart is started over.
  std::optional<records::ResumeState> saved = std::move(run.saved);
  // The comparison is made only when a resume is really possible: the state is an FTP one, it was
  // resumable and the server still restarts at offsets. A saved size of 100 against 120 on the
  // server ends the run here; in the other cases `check_saved_state` decides.
  if (saved && saved->kind == records::ResumeKind::Ftp && saved->resumable && probe.resumable &&
      ftp_file_changed(*saved, FtpServerFile{probe.size, probe.last_modified, probe.resumable})) {
    return failed_run(Error::validator_mismatch());
  }
  // Must come before the check below, which receives the state with this flag.
  if (saved && !probe.resumable) saved->resumable = false;
  auto verdict = check_saved_state(std::move(saved), config->part_suffix, records::ResumeKind::Ftp);
  if (verdict.notice) run.job->emit(core::job_event::Warning{*verdict.notice});
  run.job->emit(core::job_event::Probed{remote_info(probe, verdict.resume)});

  auto prepared = prepare_output_and_table(run, probe, verdict);
  if (!prepared) return failed_run(prepared.error());

  const bool ranged = probe.resumable;
  // A second connection would have to start at an offset, so a server that cannot do that gets
  // exactly one, whatever the request asks for.
  const std::uint8_t requested = ranged ? run.engine->connections_for(run.request.connections) : 1;
  const auto sizes = run.engine->request_sizes(run.request.max_request_size);
  auto slabs = slabs_for_budget(*config, ftp::kFtpReadSize);  // 64 KiB slabs
  // The probe's open connection moves into the context, to be used for data instead of logging in
  // again. After this line only the probe's plain values may be read.
  auto context = std::make_shared<ftp::FtpContext>(target, std::move(probe.connection), slabs, probe.size, network);

  auto transfer = start_run_context(run, *config,
                                    {prepared->table, prepared->writer, fmt::format("{}:{}", target->host, target->port),
                                     requested, sizes, max_retries, ranged});

  if (auto set = run.job->change_status(core::StatusEvent::DataFlowing); !set) {
    // A status that cannot be set is only logged; the transfer goes on.
    log::warn(ftp_transfer_log, "status not set", {{"error", records::debug_text(set.error())}});
  }

  segmented::SupervisorInputs inputs;
  inputs.requested = requested;
  inputs.initial_batch = config->start_connections;
  inputs.max_connections = config->max_connections;
  inputs.control = std::move(run.commands);
  // No address changer (a new address is refused) and never the relay.
  inputs.make_source = [context, target, slabs, size = probe.size,
                        network](segmented::WorkerId) -> std::unique_ptr<segmented::RangeSource> {
    auto source = context->source();
    if (source) return std::move(*source);
    log::warn(ftp_transfer_log, "the probe's connection could not be handed over",
              {{"error", records::debug_text(source.error())}});
    // Without a connection to take over, the worker gets a source that starts with none, so a
    // failed handover costs a new connection and not the download.
    return std::make_unique<ftp::FtpSource>(target, std::nullopt, slabs, size, network);
  };

  const segmented::FinishDetails details{prepared->part_path, prepared->final_path, run.request, started,
                                         run.hooks.finishing};
  return segmented_result(*run.job, segmented::run_supervisor(*transfer, std::move(inputs), details));
}

}  // namespace nuvex::engine::transfer
