/*
 * Finds, for each media stream, the bytes that cover a time section, by reading just the start of
 * the remote file. fetch_stream_section opens the streams one after the other, read_stream_index
 * grows a buffer until the index parses, and cut_section turns that index into a byte range. The
 * pieces are collected by output file name, and the first failure returns its text and discards
 * those already found.
 */
#include "nuvex-core/manager/jobs/stream_section.hpp"

#include <optional>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/parse_error.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-engine/http/remote_reader.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::manager::jobs {

namespace {

using video::index::MediaIndex;
using video::index::NeedMore;
using video::index::NoIndex;
using video::postprocess::PlannedStream;

// The size goes along just for the log line and may be unknown.
struct StreamIndex {
  MediaIndex index;
  std::optional<std::uint64_t> total_size;
};

// Reads the stream's start until its index reads: 64 KiB, then what the reader asks, at most 4 MiB.
std::expected<StreamIndex, std::string> read_stream_index(const engine::http::RemoteFile& file, std::stop_token stop) {
  auto first = file.read_exact_at(0, video::index::kFirstRead, stop);
  if (!first) return std::unexpected(engine::records::error_explanation(first.error()));
  std::string buffer = std::move(*first);
  while (true) {
    // Asked again on each pass, so the parser gets the size the file's validators hold after the
    // latest read.
    const std::optional<std::uint64_t> total = file.context()->validators().total_size;
    auto read = video::index::read_media_index(buffer, total);
    if (auto* index = std::get_if<MediaIndex>(&read)) return StreamIndex{std::move(*index), total};
    if (const auto* failed = std::get_if<NoIndex>(&read)) return std::unexpected(video::index::message(*failed));
    const NeedMore more = std::get<NeedMore>(read);
    // The parser names a total length from the stream's start, not an addition. With 65536 bytes
    // held and 200000 asked for, the next read takes 134464 bytes at offset 65536. A request no
    // larger than the buffer would add nothing, and the subtraction below could wrap, so it ends
    // the search like one past the limit.
    if (more.bytes > kSectionIndexLimit || more.bytes <= buffer.size()) {
      return std::unexpected(video::index::message(more));
    }
    auto rest = file.read_exact_at(buffer.size(), more.bytes - buffer.size(), stop);
    if (!rest) return std::unexpected(engine::records::error_explanation(rest.error()));
    // An empty read means the stream is over; going on would repeat the same request without end.
    if (rest->empty()) return std::unexpected(std::string(kEndsBeforeIndex));
    buffer += *rest;
  }
}

}  // namespace

std::expected<SectionPieces, std::string> fetch_stream_section(const engine::core::Engine& engine,
                                                               const settings::Settings& settings,
                                                               const std::filesystem::path& work_dir,
                                                               const std::vector<PlannedStream>& streams, double start,
                                                               double length, std::stop_token stop) {
  SectionPieces pieces;
  for (const PlannedStream& stream : streams) {
    // Skipped before its URL is parsed, so a bad subtitle address cannot fail the section.
    if (!video::postprocess::is_media_role(stream.role)) continue;
    auto address = url::Url::parse(stream.url);
    if (!address) return std::unexpected("stream URL: " + std::string(url::reason(address.error())));
    engine::records::DownloadRequest request;
    request.url = address->href();
    request.headers = stream.headers;
    request.proxy = proxy_from_settings(settings.proxy);
    request.destination.dir = work_dir;
    auto file = engine::http::RemoteFile::open(engine, request);
    if (!file) return std::unexpected(engine::records::error_explanation(file.error()));
    auto read = read_stream_index(*file, stop);
    if (!read) return std::unexpected(std::move(read.error()));
    auto piece = cut_section(read->index, stream.file_name, start, length);
    if (!piece) return std::unexpected(std::move(piece.error()));
    log::info(kLogTarget, section_line(*piece, stream.file_name, start, length, read->total_size));
    // Of two streams with the same file name, the later piece replaces the earlier one.
    pieces.insert_or_assign(stream.file_name, std::move(*piece));
  }
  // Reached with nothing when the list was empty or held no media role, since a failed stream has
  // already returned.
  if (pieces.empty()) return std::unexpected(std::string(kNoStreamToCut));
  return pieces;
}

}  // namespace nuvex::core::manager::jobs
