#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "nuvex-engine/segmented/relay_hooks.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::transfer {

// Where HTTP transfers meet the phone relay: the relay (`Relay::global()` in the program, a
// test's own) and the private folder its fetchers stage chunks in.
struct RelaySeat {
  relay::Relay* relay = nullptr;
  std::filesystem::path staging_folder;
};

// The segmented transfer's questions, answered by the relay.
class EngineRelay final : public segmented::Relay {
 public:
  explicit EngineRelay(relay::Relay& relay) : relay_(relay) {}

  bool is_disabled_for(std::string_view download_id) const override;
  std::uint64_t should_offload(std::string_view download_id, std::uint64_t running) override;
  std::uint64_t chunk_size(std::string_view download_id) override;
  void finish_download(std::string_view download_id, bool completed) override;

 private:
  relay::Relay& relay_;
};

}  // namespace nuvex::engine::transfer
