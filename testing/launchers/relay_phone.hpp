#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// The simulated phone's storage over HTTP on 127.0.0.1 (testing/relay_phone/outbox.mjs under
// /usr/bin/node): serves `device`, a folder laid out as the folder devices are (device.json and
// a folder per storage). `set_faults` replaces the faults the server reads at every request
// (outbox.mjs lists them: "vanish", "stall", "cutAfter", "hideNames", "failListing").
class RelayPhone {
 public:
  static std::expected<std::unique_ptr<RelayPhone>, LaunchError> start(const std::filesystem::path& device);

  std::uint16_t port() const { return launched_.ports.at(0); }
  // "http://127.0.0.1:<port>", the device's address and id.
  std::string url() const;
  // The faults as JSON text ("{}" for none).
  void set_faults(std::string_view json);

 private:
  explicit RelayPhone(Launched launched) : launched_(std::move(launched)) {}
  Launched launched_;
};

}  // namespace nuvex::testing::launchers
