#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_lease.hpp"

// The phone's description of one finished chunk in its USB outbox: "<download>_<assignment>.json"
// beside the chunk's bytes in "<download>_<assignment>.chunk".
namespace nuvex::engine::relay::service {

// Manifests longer than this are not read.
inline constexpr std::uint64_t kManifestMaxBytes = 262144;
// Per-block digests are used only for blocks of at least this size.
inline constexpr std::uint64_t kLeastDigestBlock = 65536;

inline constexpr std::string_view kManifestSuffix = ".json";
inline constexpr std::string_view kChunkSuffix = ".chunk";

// download id + "_" + assignment id in decimal.
std::string chunk_key(std::string_view download_id, std::uint64_t assignment_id);

struct RelayChunkManifest {
  std::string download_id;         // "dl", empty when not a string
  std::uint64_t assignment_id = 0; // "id", 0 when not an unsigned integer
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> length;
  std::optional<std::uint64_t> block_size;
  std::optional<std::vector<std::string>> blocks;  // non-strings read as empty texts
  std::string sha256;              // empty when not a string
};

// The manifest's members as the loop reads them; none for a document that is not an object.
std::optional<RelayChunkManifest> manifest_from_value(const json::Value& document);

// The message for the lease's fetcher when the manifest matches the lease (its first byte and
// length) and the chunk file's listed size; none on any mismatch. The block size is the
// manifest's (0 without one); the block list is kept only for blocks of at least 64 KiB and
// exactly as many digests as the chunk has blocks.
std::optional<Staged> staged_chunk(const RelayChunkManifest& manifest, const RelayLease& lease,
                                   std::string chunk_object_id, std::uint64_t listed_size);

}  // namespace nuvex::engine::relay::service
