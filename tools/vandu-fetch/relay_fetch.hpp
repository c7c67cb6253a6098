#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::engine::core {
class Engine;
}

// vandu-fetch --relay: one download with the phone relay by hand.
namespace nuvex::tools::fetch {

struct RelayFetch {
  // The account service: its base URL, public API key and, for a test service, its CA file.
  std::string service;
  std::string api_key;
  std::optional<std::filesystem::path> service_ca;
  std::string email;
  std::string password;
  // A simulated phone's outbox over loopback http in place of the USB cable.
  std::optional<std::string> outbox;
  // The phone app's package id (empty: the build's).
  std::string package;
  // Confirms the comparison code on this computer without asking.
  bool approve_pairing = false;
  // Where relayed chunks are staged (none: a private folder made for the run).
  std::optional<std::filesystem::path> staging;
  // Bounds the wait for a usable paired phone.
  unsigned phone_wait_secs = 120;
  bool quiet = false;
};

// Signs in, runs the relay's service loop, waits for a paired phone, then downloads `request` with
// the relay offered, printing this computer's and the phone's bytes each second. 0 on success.
int run_relay_fetch(const RelayFetch& options, const std::shared_ptr<engine::core::Engine>& engine,
                    engine::records::DownloadRequest request);

}  // namespace nuvex::tools::fetch
