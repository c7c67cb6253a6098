/*
 * Reads the phone's description of a finished chunk and checks it against the lease it claims to
 * fill. Parsing is lenient, leaving absent or mistyped members empty, and the comparison with the
 * lease then rejects a chunk whose range is not exactly right. Nothing here locks or does I/O.
 */
#include "nuvex-engine/relay/service/chunk_manifest.hpp"

#include "nuvex-engine/relay/json_members.hpp"

namespace nuvex::engine::relay::service {

std::string chunk_key(std::string_view download_id, std::uint64_t assignment_id) {
  // Download "d7" with assignment 12 gives "d7_12".
  return std::string(download_id) + "_" + std::to_string(assignment_id);
}

std::optional<RelayChunkManifest> manifest_from_value(const json::Value& document) {
  if (document.as_object() == nullptr) return std::nullopt;
  RelayChunkManifest manifest;
  manifest.download_id = std::string(text_member(document, "dl"));
  manifest.assignment_id = unsigned_member(document, "id").value_or(0);
  manifest.start = unsigned_member(document, "start");
  manifest.length = unsigned_member(document, "length");
  manifest.block_size = unsigned_member(document, "blockSize");
  manifest.sha256 = std::string(text_member(document, "sha256"));
  if (const json::Value* blocks = document.find("blocks"); blocks != nullptr && blocks->as_array() != nullptr) {
    std::vector<std::string> texts;
    texts.reserve(blocks->as_array()->size());
    for (const auto& block : *blocks->as_array()) {
      // A non-string keeps its place as an empty text, so the number of digests and their
      // positions do not shift.
      texts.push_back(block.as_string() != nullptr ? *block.as_string() : std::string());
    }
    manifest.blocks = std::move(texts);
  }
  return manifest;
}

std::optional<Staged> staged_chunk(const RelayChunkManifest& manifest, const RelayLease& lease,
                                   std::string chunk_object_id, std::uint64_t listed_size) {
  // `end` is exclusive. An empty or reversed range counts as 0 instead of wrapping around in
  // unsigned arithmetic.
  const std::uint64_t length = lease.end > lease.start ? lease.end - lease.start : 0;
  // An absent start or length compares unequal to any number, so it is rejected here too.
  if (manifest.start != lease.start || manifest.length != length || listed_size != length) return std::nullopt;
  Staged staged{.name = std::move(chunk_object_id),
                .sha256 = manifest.sha256,
                .block_size = manifest.block_size.value_or(0),
                .blocks = std::nullopt,
                .length = listed_size};
  if (staged.block_size >= kLeastDigestBlock && manifest.blocks) {
    // Rounds up to count a short last block: 200000 bytes in blocks of 65536 need 4 digests. The
    // size check above also rules out division by zero. With another count the chunk is still
    // staged, just without its block list.
    const std::uint64_t wanted = (length + staged.block_size - 1) / staged.block_size;
    if (manifest.blocks->size() == wanted) staged.blocks = manifest.blocks;
  }
  return staged;
}

}  // namespace nuvex::engine::relay::service
