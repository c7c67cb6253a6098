#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "nuvex-engine/core/job/job_status.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// The kinds of source the engine downloads from (HTTP, FTP, streams), each one descriptor in one
// table. Everything that depends on a URL's scheme asks this table; nothing else names schemes.
namespace nuvex::engine::core {

// Stable values; the index of the descriptor in the table.
enum class SourceKindId : std::uint8_t { Http = 0, Ftp = 1, Stream = 2 };

// How a job of the kind runs: split into segments by a `SegmentedTransfer`, or as a `StreamJob`.
enum class TransferShape : std::uint8_t { Segmented = 0, Stream = 1 };

// What a kind of source can do.
struct SourceCapabilities {
  bool ranges = false;          // byte ranges: a file splits into segments fetched at once
  bool mirrors = false;         // further addresses of the same file
  bool address_change = false;  // a running job may switch to another address
  bool relay = false;           // the phone relay may take over ranges
  bool operator==(const SourceCapabilities&) const = default;
};

// One scheme a kind serves; `encrypted` when the transport is TLS (https, ftps).
struct SchemeInfo {
  std::string_view name;  // lower case, as the URL parser writes it
  bool encrypted = false;
};

struct SourceKind {
  SourceKindId id;
  std::string_view name;   // "http", "ftp", "stream" (log fields)
  std::string_view label;  // "HTTP", "FTP", "stream" (texts)
  TransferShape shape;
  std::span<const SchemeInfo> schemes;
  JobKind job_kind;
  records::ResumeKind resume_kind;
  SourceCapabilities can;

  bool serves(std::string_view scheme) const;
};

// Every descriptor, in `SourceKindId` order.
std::span<const SourceKind> source_kinds();
const SourceKind& source_kind(SourceKindId id);
// The descriptor whose jobs have this kind.
const SourceKind& source_kind_of(JobKind kind);

// Whether some kind serves the scheme over TLS ("https", "ftps").
bool is_encrypted_scheme(std::string_view scheme);

// The part of a URL before its first colon (the URL parser writes it in lower case).
std::string_view url_scheme(std::string_view url);

// The kind of the given shape serving the URL's scheme; InvalidUrl with the URL parser's reason
// and the address when it does not parse, InvalidUrl "unsupported scheme <scheme>: <address>"
// when no kind serves it.
std::expected<const SourceKind*, records::EngineError> source_kind_for(TransferShape shape, std::string_view url);

}  // namespace nuvex::engine::core
