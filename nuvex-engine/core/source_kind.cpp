/*
 * Holds the constant table of source kinds and answers lookups into it by id, by job kind, by
 * scheme, or by shape and URL. The two lookups by enum index the table directly without a bounds
 * check and rest on the order asserted at compile time. Descriptors are handed out as pointers,
 * references or a span into static storage, so callers may keep them without owning anything.
 */
#include "nuvex-engine/core/source_kind.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "nuvex-engine/core/address_text.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::array<SchemeInfo, 2> http_schemes{{{"http", false}, {"https", true}}};
constexpr std::array<SchemeInfo, 2> ftp_schemes{{{"ftp", false}, {"ftps", true}}};

// The table. HLS and DASH streams are fetched over HTTP(S).
constexpr std::array<SourceKind, 3> descriptors{{
    {SourceKindId::Http, "http", "HTTP", TransferShape::Segmented, http_schemes, JobKind::Http,
     records::ResumeKind::Http, SourceCapabilities{.ranges = true, .mirrors = true, .address_change = true, .relay = true}},
    {SourceKindId::Ftp, "ftp", "FTP", TransferShape::Segmented, ftp_schemes, JobKind::Ftp, records::ResumeKind::Ftp,
     SourceCapabilities{.ranges = true, .mirrors = false, .address_change = false, .relay = false}},
    {SourceKindId::Stream, "stream", "stream", TransferShape::Stream, http_schemes, JobKind::Media,
     records::ResumeKind::Media, SourceCapabilities{}},
}};

// One position has to suit two enums: the stream row sits at index 2, so SourceKindId::Stream and
// JobKind::Media must both have the value 2.
static_assert(std::ranges::all_of(descriptors, [](const SourceKind& k) {
  return descriptors[static_cast<std::size_t>(k.id)].id == k.id &&
         descriptors[static_cast<std::size_t>(k.job_kind)].job_kind == k.job_kind;
}), "descriptors sit at the index of their id and of their job kind");

}  // namespace

// The match is exact and case-sensitive, so the scheme has to arrive in lower case.
bool SourceKind::serves(std::string_view scheme) const {
  return std::ranges::any_of(schemes, [&](const SchemeInfo& s) { return s.name == scheme; });
}

bool is_encrypted_scheme(std::string_view scheme) {
  return std::ranges::any_of(descriptors, [&](const SourceKind& k) {
    return std::ranges::any_of(k.schemes, [&](const SchemeInfo& s) { return s.encrypted && s.name == scheme; });
  });
}

std::span<const SourceKind> source_kinds() { return descriptors; }

const SourceKind& source_kind(SourceKindId id) { return descriptors[static_cast<std::size_t>(id)]; }

const SourceKind& source_kind_of(JobKind kind) { return descriptors[static_cast<std::size_t>(kind)]; }

// The result is a view into `url` and must not outlive that text. It is empty without a colon, and
// nothing is validated: "host:21" gives "host".
std::string_view url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
}

std::expected<const SourceKind*, records::EngineError> source_kind_for(TransferShape shape, std::string_view url) {
  auto address = parse_address(url);
  if (!address) return std::unexpected(std::move(address.error()));
  // Two rows serve http and https, so the shape decides between them: an https URL gives the Http
  // row for Segmented and the Stream row for Stream. An ftp URL asked for as Stream matches no
  // row.
  for (const SourceKind& kind : descriptors) {
    if (kind.shape == shape && kind.serves(address->scheme())) return &kind;
  }
  return std::unexpected(unsupported_scheme(*address));
}

}  // namespace nuvex::engine::core
