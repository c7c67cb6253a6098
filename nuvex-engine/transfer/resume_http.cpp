#include "nuvex-engine/transfer/resume_http.hpp"

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/mirrored_range_fetch.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/segmented/table_source.hpp"
#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/free_space.hpp"
#include "nuvex-engine/transfer/reopen_part_file.hpp"
#include "nuvex-engine/transfer/retry_rule.hpp"
#include "nuvex-engine/transfer/writer_start.hpp"

namespace nuvex::engine::transfer {

namespace {

// The whole body, or the failure of reading it (not raced against the stop signal).
std::expected<std::string, records::EngineError> read_body(http::HttpResponse& response, std::uint64_t limit) {
  std::string body;
  while (true) {
    auto chunk = http::next_body_chunk(response);
    if (!chunk) return std::unexpected(chunk.error().error);
    if (!*chunk) return body;
    body += **chunk;
    if (body.size() > limit) return body;  // more than asked for: the rest is not needed
  }
}

}  // namespace

std::optional<std::string> if_range_validator(const std::optional<std::string>& etag,
                                              const std::optional<std::string>& last_modified) {
  if (auto strong = http::strong_etag(etag)) return strong;
  return last_modified;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> tail_check_range(
    const std::vector<records::SegmentState>& segments) {
  const records::SegmentState* best = nullptr;
  for (const auto& s : segments) {
    if (s.pos <= s.start) continue;
    if (!best || s.pos - s.start >= best->pos - best->start) best = &s;
  }
  if (!best) return std::nullopt;
  const std::uint64_t len = std::min(best->pos - best->start, kTailCheckBytes);
  return std::pair{best->pos - len, best->pos};
}

std::expected<void, records::EngineError> verify_written_tail(const core::JobHandle& job, http::HttpFetcher& fetcher,
                                                              const storage::File& part,
                                                              const segmented::SegmentTable& table,
                                                              std::uint32_t max_retries) {
  const auto range = tail_check_range(table.resume_segments());
  if (!range) return {};
  const auto [from, to] = *range;
  const std::uint64_t len = to - from;
  auto fetched = retried<http::FetchedRangeInfo>(
      job, max_retries, [&](std::stop_token stop) {
        return http::fetch_range_info(fetcher, from, to, std::nullopt, stop);
      });
  if (!fetched) return std::unexpected(fetched.error());
  auto body = read_body(fetched->response, len);
  if (!body) return std::unexpected(body.error());
  if (body->size() > len) body->resize(len);
  std::vector<std::byte> local(len);
  if (auto read = storage::file_read_exact_at(part, local, from); !read) {
    return std::unexpected(records::EngineError::from_io(read.error(), 0));
  }
  if (body->size() != len || std::memcmp(body->data(), local.data(), len) != 0) {
    return std::unexpected(records::EngineError::validator_mismatch());
  }
  return {};
}

std::expected<ResumedTransfer, records::EngineError> resume_http_transfer(ResumeInputs in) {
  const auto& state = in.state;
  if (!state.total_size) return std::unexpected(records::EngineError::invalid_resume_state("no size"));
  const std::uint64_t total = *state.total_size;
  in.context->set_validators(http::Validators{total, state.etag, true});
  in.context->served().store(true);
  {
    auto meta = in.job->lock_meta();
    if (!meta) return std::unexpected(meta.error());
    (*meta)->url = state.url;
    (*meta)->final_url = state.final_url;
    (*meta)->total = total;
    (*meta)->etag = state.etag;
    (*meta)->last_modified = state.last_modified;
    (*meta)->part_path = state.part_path;
    (*meta)->final_path = state.final_path;
    (*meta)->resumable = true;
  }
  auto file = reopen_part_file(state.part_path);
  if (!file) return std::unexpected(file.error());
  const auto config = in.engine->config();
  auto table = std::make_shared<segmented::SegmentTable>(state.segments, total, config->min_split_size);

  const std::uint64_t needed = table->remaining_bytes().value_or(0);
  if (state.part_path.has_parent_path() && needed > 0) {
    if (auto space = storage::check_free_space(state.part_path.parent_path(), needed); !space) {
      return std::unexpected(space.error());
    }
  }

  const auto validator = if_range_validator(state.etag, state.last_modified);
  if (!validator) {
    if (auto tail = verify_written_tail(*in.job, *in.fetcher, *file, *table, in.max_retries); !tail) {
      return std::unexpected(tail.error());
    }
  }

  std::optional<FirstRange> first;
  if (const auto lowest = table->lowest_unfinished()) {
    const auto index = *lowest;
    if (!table->claim_index(index, 0)) return std::unexpected(records::EngineError::internal("cannot claim segment"));
    auto bounds = table->segment_range(index);
    if (!bounds) return std::unexpected(segmented::segment_out_of_range(index));
    const auto [seg_start, pos, seg_end] = *bounds;
    (void)seg_start;
    const std::uint64_t start = pos;
    const std::uint64_t end = table->start_request(
        index, 0, segmented::ByteOffset{start}, std::min(seg_end, start + std::min(in.initial_request, UINT64_MAX - start)));
    auto fetched = retried<http::FetchedRangeInfo>(
        *in.job, in.max_retries, [&](std::stop_token stop) {
          return http::fetch_range_info(*in.fetcher, start, end, validator, stop);
        });
    if (!fetched) return std::unexpected(fetched.error());
    auto info = std::make_shared<http::RemoteInfo>(std::move(fetched->info));
    if (state.final_path.has_filename()) info->file_name = state.final_path.filename().string();
    {
      auto meta = in.job->lock_meta();
      if (!meta) return std::unexpected(meta.error());
      (*meta)->final_url = in.context->sources().primary_final_url();
    }
    in.job->emit(core::job_event::Probed{info});
    first = FirstRange{index, start, end, fetched->end.value_or(end), std::move(fetched->response)};
  }

  auto writer = start_http_writer(std::move(*file), table, *in.engine);
  if (!writer) return std::unexpected(writer.error());
  if (auto set = in.job->set_source(core::JobSource{segmented::make_table_source(table, *writer)}); !set) {
    return std::unexpected(set.error());
  }
  return ResumedTransfer{std::move(table), std::move(*writer), std::move(first)};
}

}  // namespace nuvex::engine::transfer
