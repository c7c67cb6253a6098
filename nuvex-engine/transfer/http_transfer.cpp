/*
 * Runs one HTTP(S) download from its saved state to the final result. The run checks the saved
 * state, takes a host slot and then prepares along one of two paths, a fresh opening request or a
 * resume. Both end in the same PreparedHttp, with a first worker in it when an answer's body is
 * already open. After that a single path starts the run context, probes the mirrors, settles the
 * relay offer and hands the workers to the supervisor. The segment table is shared by the job's
 * source, the run context and the relay's progress; the HTTP context is shared by the fetchers.
 */
#include "nuvex-engine/transfer/http_transfer.hpp"

#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/http/opening_request.hpp"
#include "nuvex-engine/segmented/table_source.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"
#include "nuvex-engine/segmented/supervisor.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"
#include "nuvex-engine/transfer/http_range_source.hpp"
#include "nuvex-engine/transfer/mirror_probe.hpp"
#include "nuvex-engine/transfer/part_file_notice.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/transfer/relay_offer.hpp"
#include "nuvex-engine/transfer/relay_range_source.hpp"
#include "nuvex-engine/transfer/relay_registration.hpp"
#include "nuvex-engine/transfer/resume_http.hpp"
#include "nuvex-engine/transfer/retry_rule.hpp"
#include "nuvex-engine/transfer/run_context_start.hpp"
#include "nuvex-engine/transfer/saved_state_check.hpp"
#include "nuvex-engine/transfer/segmented_result.hpp"
#include "nuvex-engine/transfer/writer_start.hpp"

namespace nuvex::engine::transfer {

namespace {

constexpr std::string_view http_transfer_log = "nuvex_engine::transfer";

using Error = records::EngineError;

// The host, with ":port" when the address names one; empty without a host.
std::string host_key(const std::string& address) {
  auto url = url::Url::parse(address);
  return url ? url->host() : std::string();
}

// The written bytes of the download as the relay reads them: the table's count (an atomic).
class TableProgress final : public relay::RelayProgress {
 public:
  explicit TableProgress(std::shared_ptr<segmented::SegmentTable> table) : table_(std::move(table)) {}
  std::uint64_t written() const override { return table_->downloaded(); }

 private:
  // Shared ownership keeps the table alive for as long as the relay may still ask for the count.
  std::shared_ptr<segmented::SegmentTable> table_;
};

// What the preparation hands to the supervisor.
struct PreparedHttp {
  std::shared_ptr<http::HttpContext> context;
  std::shared_ptr<segmented::SegmentTable> table;
  std::shared_ptr<segmented::SegmentWriter> writer;
  // Empty when the preparation left no open body. The opening fetcher and the host slot are then
  // not handed on and end with the preparation.
  std::optional<segmented::SupervisorInputs::FirstWorker> first;
  std::filesystem::path part_path;
  std::filesystem::path final_path;
};

// The fresh path: the retried opening request, the part file, the table and the writer.
std::expected<PreparedHttp, Error> prepare_fresh(const core::SegmentedRun& run, std::shared_ptr<http::HttpContext> context,
                                             std::unique_ptr<http::HttpFetcher> fetcher, core::HostSlot slot,
                                             const core::RequestSizes& sizes, std::uint32_t max_retries,
                                             const std::optional<std::filesystem::path>& set_aside,
                                             const std::shared_ptr<segmented::SlabPool>& slabs) {
  const auto config = run.engine->config();
  // Only a GET asks for a range in the opening request.
  const bool ask_range = run.request.method == records::HttpMethod::Get;
  // The fetcher is captured by reference, so every try uses the same one and it is still here
  // afterwards for the first worker.
  auto opened = retried<http::OpenedResponse>(*run.job, max_retries, [&](std::stop_token stop) {
    return http::open(*fetcher, sizes.initial, ask_range, stop);
  });
  if (!opened) return std::unexpected(opened.error());
  const bool ranged = opened->kind == http::OpenKind::Ranged;
  // Zero and absent are different here: an empty answer has the known size 0, an answer of unknown
  // size leaves the total unset, and every other kind brings its own total.
  std::optional<std::uint64_t> total;
  if (opened->kind == http::OpenKind::Empty) {
    total = 0;
  } else if (opened->kind != http::OpenKind::UnknownSize) {
    total = opened->total;
  }
  // Must be set before the preparation returns: run() reads the range support from the context to
  // choose the number of connections, the relay offer takes size and ETag from it, and the mirror
  // probe compares sizes against it.
  context->set_validators(http::Validators{total, opened->info.etag, ranged});
  auto info = std::make_shared<http::RemoteInfo>(opened->info);
  run.job->emit(core::job_event::Probed{info});

  // Gathered before the output is prepared, because the notice built from these facts is called
  // from inside prepare_output, which supplies the two paths.
  records::ResumeState facts;
  facts.kind = records::ResumeKind::Http;
  facts.url = run.request.url;
  facts.final_url = info->final_url;
  facts.total_size = total;
  facts.etag = info->etag;
  facts.last_modified = info->last_modified;
  // An unknown size goes in as 0, and the flag before it is then false. The flag is true only for
  // a known size from a server that serves ranges.
  auto output = storage::prepare_output(run.request.destination, info->file_name, config->part_suffix,
                                        total.has_value() && ranged, total.value_or(0), set_aside,
                                        part_file_notice(run.hooks, std::move(facts)));
  if (!output) return std::unexpected(output.error());
  if (auto notice = storage::part_in_the_way_notice(*output)) run.job->emit(core::job_event::Warning{*notice});
  {
    // The inner block limits the lock to these assignments, so the meta data is free again before
    // the table, the writer and the job's source are set up.
    auto meta = run.job->lock_meta();
    if (!meta) return std::unexpected(meta.error());
    (*meta)->final_url = info->final_url;
    // An unknown total leaves the recorded one as it is, while ETag and Last-Modified are
    // overwritten even when the answer has none.
    if (total) (*meta)->total = total;
    (*meta)->etag = info->etag;
    (*meta)->last_modified = info->last_modified;
    (*meta)->part_path = output->part_path;
    (*meta)->final_path = output->final_path;
    (*meta)->resumable = ranged;
  }
  auto table = std::make_shared<segmented::SegmentTable>(total, config->min_split_size, ranged);
  auto writer = start_http_writer(std::move(output->file), table, *run.engine);
  if (!writer) return std::unexpected(writer.error());
  // The job's source gets the same table and writer that the supervisor will work with, so what it
  // reports is the live state and not a copy.
  if (auto set = run.job->set_source(core::JobSource{segmented::make_table_source(table, *writer)}); !set) {
    return std::unexpected(set.error());
  }
  PreparedHttp prepared{context, table, *writer, std::nullopt, output->part_path, output->final_path};
  // A known size of 0 leaves no byte to claim, so even an answer with a body gets no first worker
  // then. With a total of 1000 and a body, the segment at index 0 is claimed for the answer
  // already being received.
  if (opened->has_body && !(total && *total == 0)) {
    auto claim = table->claim_segment(0, false);
    if (!claim) return std::unexpected(Error::internal("empty table"));
    // The first answer's end is recorded as the request's end, so a split made before the first
    // bytes arrive lands at its end when that leaves a piece; otherwise (a small file) the split
    // may cut it at the middle, as it was asked for before the size was known.
    if (opened->body_end) table->set_opening_request_end(claim->index, 0, *opened->body_end);
    auto filler = std::make_shared<segmented::SlabFiller>(slabs);
    segmented::FirstAssignment first;
    // The stream takes a copy of the filler pointer; the pointer itself moves into the range
    // source further down, so this has to come first.
    first.stream = make_body_stream(std::move(opened->response), filler);
    first.segment = claim->index;
    first.start = claim->start;
    // Both ends come from the answer here, since the opening request was sent before the size was
    // known. A resumed range carries a separate value for each.
    first.requested_end = opened->body_end;
    first.reported_end = opened->body_end;
    // The fetcher that made the opening request moves into the worker's source, so the worker
    // reading this body also sends its later requests with it. The host slot taken for that
    // request goes along.
    prepared.first = segmented::SupervisorInputs::FirstWorker{
        std::make_unique<HttpRangeSource>(std::move(fetcher), std::move(filler)), std::move(slot),
        std::move(first)};
  }
  return prepared;
}

// The resume path: resume_http_transfer yields the table and the writer, and an open range if it
// has one. The result has the same shape as that of the fresh path, so run() needs no further
// distinction.
std::expected<PreparedHttp, Error> prepare_resumed(const core::SegmentedRun& run, records::ResumeState state,
                                               std::shared_ptr<http::HttpContext> context,
                                               std::unique_ptr<http::HttpFetcher> fetcher, core::HostSlot slot,
                                               const core::RequestSizes& sizes, std::uint32_t max_retries,
                                               const std::shared_ptr<segmented::SlabPool>& slabs) {
  // Copied now, because the state is moved into the resume inputs in the next statement.
  auto part_path = state.part_path;
  auto final_path = state.final_path;
  // The fetcher is only lent by raw pointer. It stays owned here so that it can move into the
  // first worker once the resume has succeeded.
  auto resumed = resume_http_transfer(
      ResumeInputs{std::move(state), run.engine, run.job, context, fetcher.get(), sizes.initial, max_retries});
  if (!resumed) return std::unexpected(resumed.error());
  PreparedHttp prepared{context, resumed->table, resumed->writer, std::nullopt, part_path, final_path};
  if (resumed->first_range) {
    auto& range = *resumed->first_range;
    auto filler = std::make_shared<segmented::SlabFiller>(slabs);
    segmented::FirstAssignment first;
    first.stream = make_body_stream(std::move(range.response), filler);
    // Segment and start are taken over from the resume; unlike the fresh path, nothing is claimed
    // from the table here.
    first.segment = range.segment;
    first.start = range.start;
    first.requested_end = range.requested_end;
    first.reported_end = range.end;
    prepared.first = segmented::SupervisorInputs::FirstWorker{
        std::make_unique<HttpRangeSource>(std::move(fetcher), std::move(filler)), std::move(slot),
        std::move(first)};
  }
  return prepared;
}

core::SegmentedResult failed(Error error) { return failed_run(std::move(error)); }

}  // namespace

// Errors up to the end of the preparation return through failed(), before any run context exists.
// Later trouble with the status or the meta data doesn't end the run.
core::SegmentedResult HttpTransfer::run(core::SegmentedRun run) {
  // Taken before the wait for a host slot, so the start time given to the finish covers waiting
  // and preparation too.
  const auto started = run.job->clock().now();
  const auto config = run.engine->config();
  // The request's own value wins even when it is 0: a request with 0 and a configured 5 gives 0
  // retries.
  const std::uint32_t max_retries = run.request.max_retries.value_or(config->max_retries);

  // Moves the saved state out of the run; from here on only the verdict holds it.
  auto verdict = check_saved_state(std::move(run.saved), config->part_suffix);
  if (verdict.notice) run.job->emit(core::job_event::Warning{*verdict.notice});
  const bool resuming = verdict.resume.has_value();

  // Reads the saved addresses, so it has to come before the resume state is moved into
  // prepare_resumed. A fresh run starts from the request's address and has no final address yet.
  auto context = resuming ? http::HttpContext::create(*run.engine, run.request, verdict.resume->url,
                                                      verdict.resume->final_url)
                          : http::HttpContext::create(*run.engine, run.request, run.request.url, std::nullopt);
  if (!context) return failed(context.error());
  const std::string host = host_key((*context)->sources().primary_url());

  // The slot is taken before the first request goes out, so that request already counts towards
  // the host's limit. Failing to get one is reported as the job's stop.
  auto slot = run.engine->host_limits()->acquire(host, run.job->stop_token());
  if (!slot) return failed(core::stop_error(run.job->stop_reason()));
  const auto sizes = run.engine->request_sizes(run.request.max_request_size);
  auto fetcher = std::make_unique<http::HttpFetcher>(*context, 0);
  // One pool for the whole run: the first worker's filler and those of all later HTTP workers draw
  // on it, which keeps them within one budget.
  auto slabs = slabs_for_budget(*config, config->write_block_size);

  // Fetcher and slot are moved in both branches, but the conditional evaluates only one of them.
  auto prepared = resuming ? prepare_resumed(run, std::move(*verdict.resume), *context, std::move(fetcher),
                                             std::move(*slot), sizes, max_retries, slabs)
                           : prepare_fresh(run, *context, std::move(fetcher), std::move(*slot), sizes, max_retries,
                                           verdict.set_aside_final_path, slabs);
  if (!prepared) {
    // A stop that ended an exchange shows as the stop's own error.
    if (run.job->stop_source().stop_requested()) return failed(core::stop_error(run.job->stop_reason()));
    return failed(prepared.error());
  }

  // Without range support the body can't be divided, so a request for 8 connections runs with 1.
  const bool ranged = prepared->context->validators().range_support;
  const std::uint8_t requested = ranged ? run.engine->connections_for(run.request.connections) : 1;
  auto transfer = start_run_context(run, *config, {prepared->table, prepared->writer, host, requested, sizes, max_retries,
                                                   ranged});
  // This is the counter change_address raises by 1 for each accepted address, which lets the
  // running transfer notice the change.
  transfer->address_generation = prepared->context->address_counter();

  // Without ranges the single open body is all there is to read, so the mirrors would have no part
  // to serve.
  if (ranged) spawn_mirror_probe(prepared->context, run.job);
  // A refused status change is only logged; the data transfer goes on.
  if (auto set = run.job->change_status(core::StatusEvent::DataFlowing); !set) {
    log::warn(http_transfer_log, "status not set", {{"error", records::debug_text(set.error())}});
  }

  std::optional<std::string> last_modified;
  std::optional<std::filesystem::path> final_path;
  // Copied under the lock so the relay code below can work without holding it. If the lock fails,
  // both stay empty and the offered file name falls back to "download".
  if (auto meta = run.job->lock_meta()) {
    last_modified = (*meta)->last_modified;
    final_path = (*meta)->final_path;
  }
  auto refusal = relay_refusal(run.request, *prepared->context, last_modified, ranged);
  std::optional<RelayOffer> offered;
  // A seat may be present without a relay in it, so both are checked before the relay is used.
  if (!refusal && relay_ && relay_->relay) {
    const std::string file_name = offer_file_name(final_path);
    const std::string download_id = run.job->id().hex();
    // The size fallback of 0 is a formality, as relay_refusal has already turned down a download
    // of unknown size. The same download id goes into the registration, the offer and the relay
    // context.
    offered = register_relay_offer(*relay_->relay, download_id, run.request.relay_item,
                                   relay_offer_json(run.request, *prepared->context,
                                                    OfferFacts{download_id, last_modified, file_name}),
                                   file_name, prepared->context->validators().total_size.value_or(0),
                                   std::make_shared<TableProgress>(prepared->table));
    transfer->relay = std::make_shared<segmented::RelayContext>();
    transfer->relay->download_id = download_id;
    transfer->relay->relay = std::make_shared<EngineRelay>(*relay_->relay);
    run.job->emit(core::job_event::RelayCompatible{true, std::nullopt});
  } else {
    // A reason that lies in the download itself takes precedence; the missing relay is named only
    // for a download that was otherwise eligible.
    if (!refusal) refusal = kRelayUnavailable;
    run.job->emit(core::job_event::RelayCompatible{false, refusal});
  }

  segmented::SupervisorInputs inputs;
  inputs.requested = requested;
  inputs.initial_batch = config->start_connections;
  inputs.max_connections = config->max_connections;
  inputs.control = std::move(run.commands);
  inputs.address_changer = std::make_shared<HttpAddressChanger>(prepared->context, run.job);
  // Each worker gets its own fetcher and filler, while context and pool are captured as shared
  // pointers, so validators, addresses and the memory budget stay common to all of them.
  inputs.make_source = [context = prepared->context, slabs](segmented::WorkerId id) -> std::unique_ptr<segmented::RangeSource> {
    return std::make_unique<HttpRangeSource>(std::make_unique<http::HttpFetcher>(context, id),
                                             std::make_shared<segmented::SlabFiller>(slabs));
  };
  inputs.first = std::move(prepared->first);
  if (offered) {
    // One fetch context serves all relay workers, so they share the offer and its counters. The
    // worker id plays no part in their source.
    auto fetch = std::make_shared<relay::fetcher::RelayFetchContext>();
    fetch->download_id = offered->download_id;
    fetch->source = offered->offer;
    fetch->counters = offered->counters;
    inputs.make_relay_source = [seat = *relay_, fetch](segmented::WorkerId) -> std::unique_ptr<segmented::RangeSource> {
      relay::Relay& relay = *seat.relay;
      return std::make_unique<RelayRangeSource>(relay::fetcher::FetcherPlace{relay, relay.usb(), seat.staging_folder},
                                                fetch);
    };
  }

  const segmented::FinishDetails details{prepared->part_path, prepared->final_path, run.request, started,
                                         run.hooks.finishing};
  auto result = segmented::run_supervisor(*transfer, std::move(inputs), details);

  return segmented_result(*run.job, std::move(result));
}

// The factory keeps its own copy of the seat and makes a new HttpTransfer on each call.
core::SourceKindRegistry http_source_kinds(std::optional<RelaySeat> relay) {
  core::SourceKindRegistry registry;
  (void)registry.install(core::SourceKindId::Http,
                         core::SegmentedFactory([relay] { return std::make_unique<HttpTransfer>(relay); }));
  return registry;
}

}  // namespace nuvex::engine::transfer
