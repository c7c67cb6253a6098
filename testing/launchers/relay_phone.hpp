#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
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

// How the simulated phone app starts (testing/relay_phone/phone.mjs).
struct PhoneAppOptions {
  std::string service;  // the account service's endpoint
  std::string api_key;
  std::filesystem::path ca_file;
  std::string email;
  std::string password;
  std::string device_id;
  std::string name = "Simulated phone";
  std::filesystem::path outbox;  // where its chunks and manifests go
  std::chrono::milliseconds status_interval{1000};
  // Address prefixes the phone's fetches take another way: (from, to), its "mobile" path.
  std::vector<std::pair<std::string, std::string>> routes;
};

// The simulated phone app under /usr/bin/node, in its own process group (stopped with the object).
// Its events (one JSON object a line on its standard output) are collected as they come; control
// lines ("approve", "decline", "fault NAME [ARG]") go to its standard input.
class PhoneApp {
 public:
  static std::expected<std::unique_ptr<PhoneApp>, LaunchError> start(PhoneAppOptions options);
  ~PhoneApp();
  PhoneApp(const PhoneApp&) = delete;
  PhoneApp& operator=(const PhoneApp&) = delete;

  // Waits (bounded) for the first event past those already taken for which `match` holds, and
  // takes the events up to it; none when the bound passed or the phone ended.
  std::optional<json::Value> next(const std::function<bool(const json::Value&)>& match,
                                  std::chrono::milliseconds bound = std::chrono::seconds(20));
  // The next event named `event`.
  std::optional<json::Value> next(std::string_view event, std::chrono::milliseconds bound = std::chrono::seconds(20));
  // Every event so far.
  std::vector<json::Value> events() const;
  void control(std::string_view line);
  // The phone's standard error, for messages.
  std::string errors() const;

 private:
  PhoneApp() = default;
  void read_events();

  std::optional<fixtures::TempDir> dir_;
  std::optional<ChildProcess> child_;
  int events_fd_ = -1;
  int control_fd_ = -1;
  int stop_fd_ = -1;
  mutable std::mutex mutex_;  // "phone events lock"
  std::condition_variable changed_;
  std::vector<json::Value> events_;
  std::size_t taken_ = 0;
  bool ended_ = false;
  std::thread reader_;
};

}  // namespace nuvex::testing::launchers
