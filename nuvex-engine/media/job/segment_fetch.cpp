/*
 * Makes one HTTP attempt at a segment and hands back its bytes in memory or in a temporary file.
 * The answer's status decides which part of the body belongs to the segment, and a sink collects
 * that part. An encrypted segment stays in memory because it is decrypted as a whole after the
 * body has ended. The shared received counter rises as pieces arrive and is lowered for a range
 * answered short and for bytes that decryption removes. The store step then puts either form at
 * the segment's path.
 */
#include "nuvex-engine/media/job/segment_fetch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/storage/atomic_write.hpp"
#include "nuvex-engine/storage/media_work.hpp"

namespace nuvex::engine::media {

namespace {

using records::EngineError;
using SegmentFailure = std::unexpected<FetchFailure>;

SegmentFailure fail(EngineError error) { return SegmentFailure(FetchFailure{std::move(error), false}); }
// The queue worker tests the flag before it looks at the error, so a stop is neither retried nor
// reported as a failure.
SegmentFailure stopped() { return SegmentFailure(FetchFailure{EngineError::paused(), true}); }

// A send or body-read failure of the client.
SegmentFailure client_failure(const http::ClientError& error) {
  if (error.kind == http::ClientErrorKind::Stopped) return stopped();
  if (error.is_timeout()) return fail(EngineError::timeout());
  return fail(EngineError::network(http::error_chain_text(error)));
}

// Accepts 0x20 to 0x7e. Bytes from 0x80 up fail either way: they are negative where char is signed
// and too large where it is not.
bool visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// The 16 key bytes of `url`, from the cache or fetched while holding its lock.
std::expected<AesKey, FetchFailure> segment_key(MediaJobShared& shared, const std::string& url, std::stop_token stop) {
  // Holding the cache across the request makes other workers wait and then find the key, instead
  // of fetching it again. A failed fetch stores nothing, so the next holder tries anew.
  auto hold = shared.keys.acquire(stop);
  if (!hold) return stopped();
  if (const AesKey* cached = hold->find(url)) return *cached;

  http::HttpRequest request;
  request.url = url;
  request.headers = shared.headers_for(url);
  auto response = shared.client.send(std::move(request), stop);
  if (!response) {
    if (response.error().kind == http::ClientErrorKind::Stopped) return stopped();
    return fail(EngineError::network(http::error_chain_text(response.error())));
  }
  if (response->status() < 200 || response->status() > 299) return fail(EngineError::http(response->status()));
  std::string body;
  while (true) {
    auto piece = response->next_chunk(stop);
    if (!piece) {
      if (piece.error().kind == http::ClientErrorKind::Stopped) return stopped();
      return fail(EngineError::network(http::error_chain_text(piece.error())));
    }
    if (!*piece) break;
    body += **piece;
    // Checked after each piece, so an endless answer cannot grow the body without bound.
    if (body.size() > kKeyBodyLimit) {
      return fail(EngineError::hls(fmt::format("AES-128 key has more than {} bytes, expected 16", kKeyBodyLimit)));
    }
  }
  // The length must be settled before the copy below, which reads a full key from the body
  // whatever its size.
  if (body.size() != 16) return fail(EngineError::hls(fmt::format("AES-128 key has {} bytes, expected 16", body.size())));
  AesKey key{};
  std::memcpy(key.data(), body.data(), key.size());
  hold->store(url, key);
  return key;
}

// Where the kept bytes of one attempt go: memory, then the "tmp" file once an unencrypted segment
// passes the memory limit.
class SegmentSink {
 public:
  SegmentSink(const MediaJobShared& shared, std::filesystem::path temp_path, bool encrypted,
              std::optional<std::uint64_t> expected)
      : temp_path_(std::move(temp_path)), encrypted_(encrypted),
        limit_(encrypted ? shared.encrypted_limit : shared.memory_limit) {
    // Reserves the expected size, or 1 MiB when it is unknown, but never more than the limit, so a
    // huge range does not claim its memory up front.
    bytes_.reserve(static_cast<std::size_t>(std::min(expected.value_or(1u << 20), limit_)));
  }

  // With a memory limit of 100, two pieces of 60 bring the buffer to 120: the file is created,
  // takes all 120 bytes and receives every later piece directly. The expected total serves only to
  // build a disk error.
  std::expected<void, EngineError> keep(std::string_view piece, std::uint64_t expected_total) {
    kept_ += piece.size();
    if (spill_) return written(spill_->write(piece), expected_total);
    if (encrypted_ && kept_ > limit_) return std::unexpected(EngineError::network("media segment too large"));
    bytes_.append(piece);
    if (!encrypted_ && bytes_.size() > limit_) {
      auto created = SegmentSpill::create(temp_path_);
      if (!created) return std::unexpected(EngineError::from_io(created.error(), expected_total));
      spill_.emplace(std::move(*created));
      auto result = written(spill_->write(bytes_), expected_total);
      // The swap gives the buffer's memory back; clearing the string could keep its capacity.
      std::string().swap(bytes_);
      return result;
    }
    return {};
  }

  std::uint64_t kept() const { return kept_; }

  // Ends the sink's use, as both stores are moved out. The length covers either form, while the
  // byte string is empty after a spill.
  FetchedSegment take() {
    FetchedSegment out;
    out.bytes = std::move(bytes_);
    out.spill = std::move(spill_);
    out.length = kept_;
    return out;
  }

 private:
  std::expected<void, EngineError> written(std::expected<void, std::error_code> result, std::uint64_t needed) {
    if (!result) return std::unexpected(EngineError::from_io(result.error(), needed));
    return {};
  }

  std::filesystem::path temp_path_;
  bool encrypted_;
  std::uint64_t limit_;
  std::string bytes_;
  std::optional<SegmentSpill> spill_;
  std::uint64_t kept_ = 0;
};

}  // namespace

std::expected<FetchedSegment, FetchFailure> fetch_media_segment(MediaJobShared& shared, std::uint64_t index,
                                                                 const PlannedSegment& segment, std::stop_token stop) {
  if (stop.stop_requested()) return stopped();
  std::optional<std::uint64_t> expected;
  http::HttpRequest request;
  request.url = segment.url;
  request.headers = shared.headers_for(segment.url);
  if (segment.range) {
    // The range is half-open: 100 to 300 is 200 bytes and is asked for as 100-299. An empty range
    // cannot be written that way, so it sends no header and the read loop takes nothing.
    expected = segment.range->end > segment.range->start ? segment.range->end - segment.range->start : 0;
    if (*expected > 0) {
      request.headers.append("range", fmt::format("bytes={}-{}", segment.range->start, segment.range->end - 1));
    }
  }

  auto response = shared.client.send(std::move(request), stop);
  if (!response) return client_failure(response.error());

  std::uint64_t skip = 0;
  if (response->status() == 200) {
    // A 200 answer carries the whole resource, so the bytes before the range have to be passed
    // over.
    if (segment.range) skip = segment.range->start;
  } else if (response->status() == 206) {
    if (segment.range && *expected > 0) {
      const std::string* value = response->headers().first("content-range");
      std::optional<http::ContentRange> range;
      if (value && visible_ascii(*value)) range = http::parse_content_range(*value);
      // Only the first byte is compared. A longer answer is cut off by the read loop and a shorter
      // one is caught after it.
      if (!range || range->first != segment.range->start) {
        return fail(EngineError::network("unexpected Content-Range for a media segment"));
      }
    }
  } else {
    return fail(EngineError::http(response->status()));
  }

  const bool encrypted = segment.key.has_value();
  SegmentSink sink(shared, storage::atomic_temp_path(storage::segment_file_path(shared.work_dir, index)), encrypted, expected);
  const std::uint64_t needed = expected.value_or(response->content_length().value_or(0));
  auto& downloaded = shared.progress->downloaded();
  std::uint64_t offset = 0;
  const std::uint64_t keep_end = expected ? skip + *expected : UINT64_MAX;
  while (!expected || sink.kept() < *expected) {
    auto piece = response->next_chunk(stop);
    if (!piece) return client_failure(piece.error());
    if (!*piece) break;
    const std::string& chunk = **piece;
    if (!core::speed_limiter(shared.limiters, chunk.size(), stop)) return stopped();
    // For range 100 to 300 in a 200 answer, a 64-byte chunk at offset 64 gives from 100 and to
    // 128: 28 bytes are kept, starting at position 36 of the chunk. A chunk wholly before the
    // range gives to <= from and is dropped.
    const std::uint64_t from = std::max(offset, skip);
    const std::uint64_t to = std::min(offset + chunk.size(), keep_end);
    if (to > from) {
      const std::string_view kept(chunk.data() + (from - offset), to - from);
      downloaded.fetch_add(kept.size());
      if (auto stored = sink.keep(kept, std::max(needed, sink.kept() + kept.size())); !stored) return fail(stored.error());
    }
    offset += chunk.size();
  }
  if (expected && sink.kept() < *expected) {
    downloaded.fetch_sub(sink.kept());
    return fail(EngineError::network("media segment truncated"));
  }
  // The rest of a longer answer is never read: dropping the response closes its connection.
  { http::HttpResponse done = std::move(*response); }

  FetchedSegment fetched = sink.take();
  if (!encrypted) return fetched;

  // The key is asked for only once the body is complete, so a failed body costs no key request.
  auto key = segment_key(shared, segment.key->url, stop);
  if (!key) return std::unexpected(std::move(key.error()));
  // The size is read before the bytes are moved away. If 1600 received bytes decrypt to 1590, the
  // counter goes down by 10 and matches what will be stored.
  const std::uint64_t before = fetched.bytes.size();
  auto plain = decrypt_hls_segment(*key, segment.key->iv, std::move(fetched.bytes));
  if (!plain) return fail(std::move(plain.error()));
  downloaded.fetch_sub(before - plain->size());
  fetched.length = plain->size();
  fetched.bytes = std::move(*plain);
  return fetched;
}

std::expected<void, std::error_code> store_segment(FetchedSegment& segment, const std::filesystem::path& path) {
  if (segment.spill) return segment.spill->commit(path);
  return storage::write_file_atomic(path, std::as_bytes(std::span(segment.bytes.data(), segment.bytes.size())));
}

}  // namespace nuvex::engine::media
