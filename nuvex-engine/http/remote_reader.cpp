/*
 * Reads byte ranges of a remote file through ranged requests and resumes them after a cut. A
 * RangeRead keeps its cursor, open response and retry count in its State; `next_chunk` loops
 * between opening a response, taking pieces from it and waiting after a failure. `open_response`
 * sends the request, and `judge` decides whether the answer may be used by comparing it with the
 * validators held in the shared HttpContext. Fetchers are borrowed from RemoteShared's idle list
 * and go back when a read ends, so later reads of the same file can reuse them.
 */
#include "nuvex-engine/http/remote_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/response_checks.hpp"

namespace nuvex::engine::http {

using records::EngineError;
using records::EngineErrorKind;

namespace detail {

// What a file and its reads share: the context, the idle fetchers and the test seams.
struct RemoteShared {
  std::shared_ptr<HttpContext> context;
  RemoteFile::Sleeper sleeper;
  core::RetryBackoff::UniformSource backoff_source;

  std::unique_ptr<HttpFetcher> take_fetcher() {
    {
      std::lock_guard lock(mutex);  // "remote fetchers lock"
      if (!idle.empty()) {
        auto fetcher = std::move(idle.back());
        idle.pop_back();
        return fetcher;
      }
    }
    // Built after the lock is dropped, so construction does not hold up other reads that take or
    // return a fetcher.
    return std::make_unique<HttpFetcher>(context, 0);
  }

  void give_back(std::unique_ptr<HttpFetcher> fetcher) {
    // Null is normal here: a read that never sent anything, or has already released its fetcher,
    // passes null.
    if (!fetcher) return;
    std::lock_guard lock(mutex);  // "remote fetchers lock"
    idle.push_back(std::move(fetcher));
  }

  // Guards `idle` alone. The sleeper and the backoff source are read without it, so set them
  // before reads run on other threads.
  std::mutex mutex;
  std::vector<std::unique_ptr<HttpFetcher>> idle;
};

}  // namespace detail

namespace {

constexpr std::string_view kRemoteTarget = "nuvex_engine::http::remote";
constexpr std::uint32_t kMaxRetries = 3;
constexpr std::chrono::seconds kMaxWait{10};
// Limits only what `read_exact_at` reserves up front; a longer result still grows past it.
constexpr std::uint64_t kMaxReserve = 16 * 1024 * 1024;

FetchError remote_permanent(EngineError error) { return FetchError{std::move(error), std::nullopt, RetryClass::Permanent}; }
FetchError remote_may_mend(EngineError error) { return FetchError{std::move(error), std::nullopt, RetryClass::MayMend}; }

// Keeps a huge length from wrapping: start 100 with length UINT64_MAX ends at UINT64_MAX instead
// of 99.
std::uint64_t remote_saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// What an answer to a ranged request for [pos, ...) says: its data, the end of the file, or why
// it cannot be used. `known` holds the validators of earlier answers.
struct Accepted {
  Validators validators;
  bool past_end = false;  // the range starts at or after the file's end; nothing to read
};

std::expected<Accepted, FetchError> judge(const HttpResponse& response, std::uint64_t pos,
                                          const std::optional<Validators>& known) {
  const HeaderMap& headers = response.headers();
  // Checked before the status, because a challenge can arrive under any status and would otherwise
  // be reported as a plain HTTP or range error.
  if (is_browser_check(headers)) return std::unexpected(remote_permanent(EngineError::browser_check()));
  const auto status = response.status();
  switch (status) {
    case 206:
      break;
    case 200:
      // A 200 carries the file from byte 0, so its data would be wrong for any other `pos`; it is
      // refused even when `pos` is 0.
      return std::unexpected(remote_permanent(EngineError::range_not_supported()));
    case 401:
    case 407:
      return std::unexpected(remote_permanent(EngineError::auth_required()));
    case 416: {
      // A range past the end of the file: a short read, not a changed file, when the server
      // names a total that the start lies beyond.
      const auto value = header_value_text(headers, "content-range");
      const auto total = value ? parse_unsatisfied_range(*value) : std::nullopt;
      // With a total of 1000, a start of 1000 is past the end, while a refused start of 999 is a
      // mismatch. A total that differs from the known one is a mismatch too.
      if (total && pos >= *total && (!known || known->total_size == total)) {
        return Accepted{Validators{total, header_value_text(headers, "etag"), true}, true};
      }
      return std::unexpected(remote_permanent(EngineError::validator_mismatch()));
    }
    default: {
      // These statuses can pass with time, so 503 is tried again while 404 ends the read at once.
      const bool busy = status == 408 || status == 429 || (status >= 500 && status <= 599);
      FetchError error{EngineError::http(status), std::nullopt, busy ? RetryClass::MayMend : RetryClass::Permanent};
      if (busy) {
        if (const auto wait = retry_after(headers)) error.retry_after = static_cast<std::uint64_t>(wait->count());
      }
      return std::unexpected(std::move(error));
    }
  }
  const auto value = header_value_text(headers, "content-range");
  const auto range = value ? parse_content_range(*value) : std::nullopt;
  // A range without a total is refused as well, since clamping and the comparison of later answers
  // depend on the size.
  if (!range || !range->total) return std::unexpected(remote_permanent(EngineError::range_not_supported()));
  // Only the start has to match. An answer that stops short of the asked end is continued by
  // `next_chunk` with another request.
  if (range->first != pos) {
    return std::unexpected(
        remote_permanent(EngineError::network(fmt::format("the server sent bytes from {} instead of {}", range->first, pos))));
  }
  Validators seen{range->total, header_value_text(headers, "etag"), true};
  if (known) {
    const auto stored_tag = strong_etag(known->etag);
    const auto new_tag = strong_etag(seen.etag);
    // Tags are compared only when `strong_etag` yields one for both answers; otherwise the size
    // alone decides.
    if (known->total_size != seen.total_size || (stored_tag && new_tag && *stored_tag != *new_tag)) {
      return std::unexpected(remote_permanent(EngineError::validator_mismatch()));
    }
  }
  return Accepted{std::move(seen), false};
}

}  // namespace

// The progress of one read. `pos` is the first byte not yet handed out, `end` is exclusive and can
// only shrink, and `retries` counts the failures since data last arrived.
struct RangeRead::State {
  std::shared_ptr<detail::RemoteShared> shared;
  std::unique_ptr<HttpFetcher> fetcher;
  std::optional<HttpResponse> response;
  core::RetryBackoff backoff;
  std::uint64_t pos = 0;
  std::uint64_t end = 0;
  std::uint32_t retries = 0;

  // `shared` must stay declared before `backoff`: members are initialised in declaration order,
  // and `fresh_backoff` reads `shared`.
  State(std::shared_ptr<detail::RemoteShared> s, std::uint64_t start, std::uint64_t stop_at)
      : shared(std::move(s)), backoff(fresh_backoff()), pos(start), end(stop_at) {}

  ~State() { release(); }

  core::RetryBackoff fresh_backoff() const {
    return shared->backoff_source ? core::RetryBackoff(shared->backoff_source) : core::RetryBackoff();
  }

  // The response goes first, so no other read can take the fetcher while this read still holds an
  // answer from it. A second call does nothing, as the moved-from pointer is null.
  void release() {
    response.reset();
    shared->give_back(std::move(fetcher));
  }

  // A read never runs past the end of a file whose size is known.
  void clamp(const Validators& validators) {
    if (validators.total_size) end = std::min(end, *validators.total_size);
  }

  // Sends the request for [pos, end) and keeps the answer when it can be used.
  std::optional<FetchError> open_response(std::stop_token stop) {
    HttpContext& context = *shared->context;
    const Validators known = context.validators();
    clamp(known);
    // No failure and no response: `next_chunk` then sees that `pos` has reached `end` and finishes
    // without a request.
    if (pos >= end) return std::nullopt;
    // Kept across retries, so a read takes at most one fetcher from the shared list until it
    // releases it.
    if (!fetcher) fetcher = shared->take_fetcher();
    // First for the file, not for this read: once the context knows the size, new reads are
    // checked against it from their first request.
    const bool first = !known.total_size.has_value();
    // The first answer comes from the main source's own address; later ones from where it led.
    const std::string url = first ? context.sources().primary_url() : context.sources().pick(0).url;
    auto answer = fetcher->send(RequestRange{pos, end}, url, std::nullopt, stop);
    if (!answer) return answer.error();
    context.sources().remember_final_url(SourceId::primary(), answer->url());
    auto accepted = judge(*answer, pos, first ? std::nullopt : std::optional<Validators>(known));
    if (!accepted) return accepted.error();
    // Later usable answers do not replace the stored validators, so each is compared with the
    // first answer and not with its predecessor.
    if (first || accepted->past_end) context.set_validators(accepted->validators);
    // For a past-end answer this pulls `end` down to or below `pos`: a read from 1500 of a
    // 1000-byte file gets `end` 1000 and completes empty.
    clamp(accepted->validators);
    if (accepted->past_end) return std::nullopt;
    context.served().store(true);
    response = std::move(*answer);
    return std::nullopt;
  }

  // Decides whether a failure ends the read; waits before the next attempt when it does not.
  std::optional<EngineError> after_failure(FetchError failure, std::stop_token stop) {
    // Dropping the response makes the next turn of the loop send a new request from `pos`.
    response.reset();
    if (failure.retry_class == RetryClass::Permanent) return std::move(failure.error);
    // Both the retry class and the kind of error must allow another attempt. `retries` is tested
    // before it is raised, so failures one to three wait and the fourth is returned.
    if (!records::is_retryable_error(failure.error) || retries >= kMaxRetries) return std::move(failure.error);
    ++retries;
    std::chrono::nanoseconds wait = failure.retry_after ? std::chrono::nanoseconds(records::capped_server_wait(*failure.retry_after))
                                                        : backoff.next_delay();
    // Applies to the server's wish as well as to the backoff, so one wait lasts ten seconds at
    // most.
    wait = std::min<std::chrono::nanoseconds>(wait, kMaxWait);
    log::debug(kRemoteTarget, "range read cut off, continuing",
               {{"error", records::debug_text(failure.error)},
                {"wait", fmt::format("{}ms", std::chrono::duration_cast<std::chrono::milliseconds>(wait).count())}});
    const bool waited = shared->sleeper ? shared->sleeper(wait, stop)
                                        : concurrency::sleep_for(concurrency::steady_clock(), wait, stop);
    // A stop during the wait is reported as a pause, not as the failure that led to the wait.
    if (!waited) return EngineError::paused();
    return std::nullopt;
  }
};

// These members are defined here because destroying the `unique_ptr` needs the complete State,
// which the header only declares.
RangeRead::RangeRead(std::unique_ptr<State> state) : state_(std::move(state)) {}
RangeRead::RangeRead(RangeRead&&) noexcept = default;
RangeRead& RangeRead::operator=(RangeRead&&) noexcept = default;
RangeRead::~RangeRead() = default;

std::uint64_t RangeRead::position() const { return state_->pos; }
// May drop after the first answer, when the file turns out to be shorter than the asked range.
std::uint64_t RangeRead::end() const { return state_->end; }

std::expected<std::optional<std::string>, EngineError> RangeRead::next_chunk(std::stop_token stop) {
  State& s = *state_;
  while (true) {
    if (s.pos >= s.end) {
      // Returns the fetcher as soon as the range is done, without waiting for the RangeRead to be
      // destroyed. Further calls give none again.
      s.release();
      return std::nullopt;
    }
    std::optional<FetchError> failure;
    if (!s.response) {
      failure = s.open_response(stop);
    } else {
      auto piece = next_body_chunk(*s.response, stop);
      if (!piece) {
        failure = std::move(piece.error());
      } else if (!*piece) {
        // The body ended while bytes are still missing. If 0 to 199 were wanted and 100 bytes
        // came, the next request starts at 100.
        failure = remote_may_mend(EngineError::network("the server closed the connection early"));
      } else if (!(*piece)->empty()) {
        std::string bytes = std::move(**piece);
        const std::uint64_t wanted = s.end - s.pos;
        if (bytes.size() > wanted) bytes.resize(static_cast<std::size_t>(wanted));  // surplus is dropped
        s.pos += bytes.size();
        // New data clears the count and the backoff, so a long read may survive many cuts as long
        // as each attempt brings something.
        s.retries = 0;
        s.backoff = s.fresh_backoff();
        return bytes;
      }
    }
    if (failure) {
      if (auto error = s.after_failure(std::move(*failure), stop)) {
        // `pos` is left alone, so `position()` still tells how far the read came.
        s.release();
        return std::unexpected(std::move(*error));
      }
    }
  }
}

std::expected<RemoteFile, EngineError> RemoteFile::open(const HttpDefaults& defaults,
                                                        const records::DownloadRequest& request) {
  const auto target = url::Url::parse(request.url);
  if (!target || !core::source_kind(core::SourceKindId::Http).serves(target->scheme()) ||
      request.method != records::HttpMethod::Get) {
    return std::unexpected(EngineError::range_not_supported());
  }
  auto context = HttpContext::create(defaults, request, request.url, std::nullopt);
  if (!context) return std::unexpected(context.error());
  (*context)->set_validators(Validators{std::nullopt, std::nullopt, true});
  RemoteFile file = from_context(std::move(*context));
  // The client is built now; a build failure is kept and reported by the first read.
  file.shared_->give_back(file.shared_->take_fetcher());
  return file;
}

std::expected<RemoteFile, EngineError> RemoteFile::open(const core::Engine& engine,
                                                        const records::DownloadRequest& request) {
  return open(http_defaults(engine), request);
}

// The context's validators are taken as they stand: if it already holds a size, even the first
// read is checked against that size.
RemoteFile RemoteFile::from_context(std::shared_ptr<HttpContext> context) {
  auto shared = std::make_shared<detail::RemoteShared>();
  shared->context = std::move(context);
  return RemoteFile(std::move(shared));
}

const std::shared_ptr<HttpContext>& RemoteFile::context() const { return shared_->context; }

void RemoteFile::set_sleeper(Sleeper sleeper) { shared_->sleeper = std::move(sleeper); }
void RemoteFile::set_backoff_source(core::RetryBackoff::UniformSource source) {
  shared_->backoff_source = std::move(source);
}

RangeRead RemoteFile::fetch_range(std::uint64_t start, std::uint64_t length) const {
  // The read shares ownership of the shared state, so it may outlive the RemoteFile that made it.
  return RangeRead(std::make_unique<RangeRead::State>(shared_, start, remote_saturating_add(start, length)));
}

std::expected<std::string, EngineError> RemoteFile::read_exact_at(std::uint64_t start, std::uint64_t length,
                                                                  std::stop_token stop) const {
  std::string buffer;
  if (length == 0) return buffer;
  // `length` may be far larger than the file, so it is not trusted as an allocation size.
  buffer.reserve(static_cast<std::size_t>(std::min(length, kMaxReserve)));
  RangeRead read = fetch_range(start, length);
  while (true) {
    auto piece = read.next_chunk(stop);
    // Bytes gathered before the error are discarded; a caller that wants them uses `fetch_range`.
    if (!piece) return std::unexpected(std::move(piece.error()));
    if (!*piece) return buffer;
    buffer += **piece;
  }
}

}  // namespace nuvex::engine::http
