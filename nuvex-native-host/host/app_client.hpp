#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/ipc/ipc_info.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/host/host_error.hpp"
#include "nuvex-native-host/host/host_log.hpp"
#include "nuvex-native-host/host/http_agent.hpp"
#include "nuvex-native-host/host/send_outcome.hpp"

namespace nuvex::native_host::host {

// The host's one connection to the desktop program: finds the endpoint in "ipc.json" (kept in
// memory while the file's modification time and size stay), posts each request to /v1/message
// with the bearer token, and starts the program with --background when nothing answers. Shared
// by every request thread.
class AppClient {
 public:
  struct Options {
    const concurrency::Clock* clock = nullptr;  // none: the steady clock
    // Who must own the socket listening on the record's port before the token goes there, and
    // the accepting end of every connection made to it before a byte is sent; the host's own
    // user by default.
    uid_t own_uid = ::getuid();
    std::function<std::optional<uid_t>(std::uint16_t)> listener_owner;  // empty: the kernel's tables
    // (server port, client port) -> the accepting end's user; empty: the kernel's socket
    // diagnostics. When they cannot be asked, the listener check stands alone (logged once).
    std::function<std::expected<std::optional<uid_t>, std::string>(std::uint16_t, std::uint16_t)> connection_owner;
    std::function<std::expected<void, std::string>(const std::filesystem::path&)> start;  // empty: start_app
    HostLog* log = nullptr;  // none: the process's log
  };

  static constexpr std::chrono::milliseconds kHealthTimeout{1500};
  static constexpr std::chrono::milliseconds kPollInterval{60};
  static constexpr std::chrono::milliseconds kUnchangedGrace{300};
  static constexpr unsigned kStartLimitSeconds = 8;

  AppClient(std::optional<std::filesystem::path> ipc_json, std::filesystem::path app_program, Options options);
  AppClient(std::optional<std::filesystem::path> ipc_json, std::filesystem::path app_program)
      : AppClient(std::move(ipc_json), std::move(app_program), Options{}) {}

  // The application's answer to `payload` (sent unchanged), or why there is none. At most three
  // attempts: with the cached record, after a re-read that found another record, and after
  // starting the program (only when `may_launch`).
  std::expected<json::Value, HostError> forward(std::string_view payload, std::chrono::milliseconds timeout,
                                                bool may_launch);

  // The record of "ipc.json": the cached one while the file is unchanged, unless `force`.
  std::optional<ipc::IpcInfo> load_ipc_info(bool force);
  // Whether GET /v1/health with the record's token answers 2xx within 1.5 s.
  bool probe_health(const ipc::IpcInfo& record);
  // Under the launch lock: a record that answers the probe, starting the program when none does.
  std::expected<ipc::IpcInfo, HostError> ensure_app_running();

 private:
  SendOutcome attempt(const std::optional<ipc::IpcInfo>& record, std::string_view payload,
                      std::chrono::milliseconds timeout);
  // Whether the socket on the record's port is this user's: checked until a listener of this user
  // has been found there once for the record; with nothing listening it holds (the send fails).
  bool listener_is_ours(const ipc::IpcInfo& record);
  // The check of every new connection to `port`: its accepting end must be this user's.
  std::function<bool(std::uint16_t)> connection_check(std::uint16_t port);
  void log(LogLevel level, std::string_view message);
  bool debug() const;

  std::optional<std::filesystem::path> ipc_json_;
  std::filesystem::path app_program_;
  Options options_;
  const concurrency::Clock& clock_;
  HttpAgent agent_;

  struct Cache {
    std::optional<ipc::IpcInfo> record;
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    std::optional<ipc::IpcInfo> owner_checked;  // the last record whose listener was ours
  };
  std::mutex cache_mutex_;   // the cache lock
  Cache cache_;
  std::mutex launch_mutex_;  // the launch lock
  std::once_flag connection_owners_unavailable_;
};

}  // namespace nuvex::native_host::host
