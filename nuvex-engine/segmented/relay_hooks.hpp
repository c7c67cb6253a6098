#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What the segmented transfer asks the phone relay while an HTTP download runs. The relay itself
// lives above the engine; until it is there, `UnavailableRelay` answers for it.
namespace nuvex::engine::segmented {

class Relay {
 public:
  virtual ~Relay() = default;
  // Whether the relay is switched off for this download.
  virtual bool is_disabled_for(std::string_view download_id) const = 0;
  // How many relay workers the relay wants running now, given that `running` run.
  virtual std::uint64_t should_offload(std::string_view download_id, std::uint64_t running) = 0;
  // The length of the next chunk a relay worker asks for (0: the relay has none to offer).
  virtual std::uint64_t chunk_size(std::string_view download_id) = 0;
  // The download ended; `completed` when every byte arrived.
  virtual void finish_download(std::string_view download_id, bool completed) = 0;
};

// The relay of a build without one: switched off for every download, wants no workers.
class UnavailableRelay final : public Relay {
 public:
  bool is_disabled_for(std::string_view) const override { return true; }
  std::uint64_t should_offload(std::string_view, std::uint64_t) override { return 0; }
  std::uint64_t chunk_size(std::string_view) override { return 0; }
  void finish_download(std::string_view, bool) override {}
};

// One download's share in the relay: its id and how many relay workers run for it (raised by the
// supervisor when it starts one, lowered by the worker when it leaves).
struct RelayContext {
  std::string download_id;
  std::shared_ptr<Relay> relay;
  std::atomic<std::uint64_t> workers{0};
};

}  // namespace nuvex::engine::segmented
