#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/retry_backoff.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// Random access to a file on an HTTP(S) server through ranged requests: the central directory
// of a remote archive, one of its entries, one section of a media stream.
namespace nuvex::engine::http {

namespace detail {
struct RemoteShared;
}

class RangeRead;

// A remote file read at random. Its first answer learns the file's size and tag; later reads
// are checked against them. Reads only the main source, never mirrors. Several reads may run at
// once on different threads: each takes a fetcher of its own (so its own connection) from the
// file's idle ones.
class RemoteFile {
 public:
  // Waits `wait` or until `stop`; false when stopped. Tests inject one.
  using Sleeper = std::function<bool(std::chrono::nanoseconds wait, std::stop_token stop)>;

  // Opens the request's URL: only http and https GET requests can be read at random
  // (`RangeNotSupported` otherwise); the context's failure is returned unchanged. Nothing is sent.
  static std::expected<RemoteFile, records::EngineError> open(const core::Engine& engine,
                                                              const records::DownloadRequest& request);
  static std::expected<RemoteFile, records::EngineError> open(const HttpDefaults& defaults,
                                                              const records::DownloadRequest& request);
  // Reads through a context a caller already holds.
  static RemoteFile from_context(std::shared_ptr<HttpContext> context);

  // A read of [start, start + length) (the end saturates); nothing is sent before its first
  // `next_chunk`.
  RangeRead fetch_range(std::uint64_t start, std::uint64_t length) const;

  // The bytes [start, start + length) in one buffer, or the first error. Past the end of a file
  // of known size the result is short; a length of 0 sends nothing.
  std::expected<std::string, records::EngineError> read_exact_at(std::uint64_t start, std::uint64_t length,
                                                                 std::stop_token stop = {}) const;

  const std::shared_ptr<HttpContext>& context() const;

  // Test seams: the wait between attempts and the backoff's random source.
  void set_sleeper(Sleeper sleeper);
  void set_backoff_source(core::RetryBackoff::UniformSource source);

 private:
  explicit RemoteFile(std::shared_ptr<detail::RemoteShared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<detail::RemoteShared> shared_;
};

// One read of [start, end) that continues after a cut where it stopped: a dropped connection is
// mended by a new request from the first missing byte. At most three waits in a row without new
// data; the fourth failure ends the read. One thread at a time.
class RangeRead {
 public:
  RangeRead(RangeRead&&) noexcept;
  RangeRead& operator=(RangeRead&&) noexcept;
  ~RangeRead();

  // The next non-empty piece, none when the range is complete, or the error that ended it. The
  // pieces taken in order are exactly the asked bytes, cut at the file's end when its size is
  // known.
  std::expected<std::optional<std::string>, records::EngineError> next_chunk(std::stop_token stop = {});

  std::uint64_t position() const;
  std::uint64_t end() const;

 private:
  friend class RemoteFile;
  struct State;
  explicit RangeRead(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::engine::http
