/*
 * Delivers requests to the desktop program over HTTP and recovers when it cannot be reached.
 * forward loops over attempt and answers a failure by reading the record again or by starting the
 * program through ensure_app_running, which polls with probe_health. Both ways of sending check
 * the owner of the listening socket before the token leaves. Threads share the cached record and
 * the last owner check under the cache lock. Where both locks are needed, the launch lock is taken
 * first and the cache lock inside it; the reverse order could deadlock.
 */
#include "nuvex-native-host/host/app_client.hpp"

#include <fmt/format.h>

#include <system_error>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-native-host/host/connection_owner.hpp"
#include "nuvex-native-host/host/duration_text.hpp"
#include "nuvex-native-host/host/host_log.hpp"
#include "nuvex-native-host/host/ipc_record.hpp"
#include "nuvex-native-host/host/listener_owner.hpp"
#include "nuvex-native-host/host/start_app.hpp"

namespace nuvex::native_host::host {
namespace {

using protocol::ErrorCode;
constexpr std::string_view kNoRecordReason = "ipc.json not found";

std::string bearer(const ipc::IpcInfo& record) { return "Bearer " + record.token; }

}  // namespace

// clock_ is read from options_, which is declared before it and so is already filled. It is a
// reference: a clock passed in must outlive the client.
AppClient::AppClient(std::optional<std::filesystem::path> ipc_json, std::filesystem::path app_program,
                     Options options)
    : ipc_json_(std::move(ipc_json)),
      app_program_(std::move(app_program)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : concurrency::steady_clock()) {}

void AppClient::log(LogLevel level, std::string_view message) {
  if (options_.log) {
    options_.log->write(level, message);
  } else {
    host_log(level, message);
  }
}

bool AppClient::debug() const { return options_.log ? options_.log->debug() : host_debug_enabled(); }

std::optional<ipc::IpcInfo> AppClient::load_ipc_info(bool force) {
  if (!ipc_json_) return std::nullopt;
  std::error_code ec;
  auto modified = std::filesystem::last_write_time(*ipc_json_, ec);
  // The size is asked for only when the time was read, so ec ends up set if either call failed.
  std::uintmax_t size = ec ? 0 : std::filesystem::file_size(*ipc_json_, ec);
  std::lock_guard lock(cache_mutex_);
  if (ec) {
    cache_.record.reset();
    return std::nullopt;
  }
  // Only a present record is served from memory; after a failed read each call tries the file
  // again.
  if (cache_.record && !force && cache_.modified == modified && cache_.size == size) return cache_.record;
  cache_.record = read_ipc_file(*ipc_json_);
  // These stamps were taken before the file was read. If it changed in between, they are older
  // than the content, and the next call sees a difference and reads again.
  cache_.modified = modified;
  cache_.size = size;
  return cache_.record;
}

bool AppClient::listener_is_ours(const ipc::IpcInfo& record) {
  {
    std::lock_guard lock(cache_mutex_);
    // The whole record is compared, so a new token on the same port is checked afresh. The lock is
    // dropped before the lookup; two threads may both do it, which costs only time.
    if (cache_.owner_checked == record) return true;
  }
  auto owner = options_.listener_owner ? options_.listener_owner(record.port) : listener_owner(record.port);
  if (!owner) return true;  // nothing listens: the attempt finds the port closed; asked again next time
  if (*owner != options_.own_uid) return false;
  // Only a listener found to be ours is remembered: a port seen closed may be taken by anyone later.
  std::lock_guard lock(cache_mutex_);
  cache_.owner_checked = record;
  return true;
}

// The result has three cases: an error lets the connection pass on the listener check alone, an
// unknown connection is refused, and a known one passes only for the expected user. The function
// keeps a pointer to this client and must not outlive it.
std::function<bool(std::uint16_t)> AppClient::connection_check(std::uint16_t port) {
  return [this, port](std::uint16_t client_port) {
    auto owner = options_.connection_owner ? options_.connection_owner(port, client_port)
                                           : connection_owner(port, client_port);
    if (!owner) {
      std::call_once(connection_owners_unavailable_, [&] {
        log(LogLevel::info, "connections are checked by their listener alone: " + owner.error());
      });
      return true;
    }
    return *owner && **owner == options_.own_uid;
  };
}

bool AppClient::probe_health(const ipc::IpcInfo& record) {
  if (!listener_is_ours(record)) return false;
  HttpRequest request{record.port, "/v1/health", {{"Authorization", bearer(record)}}, {}, false, kHealthTimeout,
                      64 * 1024, connection_check(record.port)};
  auto answer = agent_.send(request);
  // A refused token counts as unhealthy too, so a caller that polls keeps waiting until record and
  // program match.
  return answer && answer->status >= 200 && answer->status <= 299;
}

SendOutcome AppClient::attempt(const std::optional<ipc::IpcInfo>& record, std::string_view payload,
                               std::chrono::milliseconds timeout) {
  // A missing record and a foreign listener are reported like a closed port, which lets forward
  // react to all three by re-reading or starting the program.
  if (!record) return send_outcome::Unreachable{std::string(kNoRecordReason)};
  if (!listener_is_ours(*record)) return send_outcome::Unreachable{std::string(kForeignListenerReason)};
  // The fields are set by position, so the default body limit is spelled out to reach the
  // connection check after it.
  HttpRequest request{record->port,
                      "/v1/message",
                      {{"Authorization", bearer(*record)}, {"Content-Type", "application/json"}},
                      payload,
                      true,
                      timeout,
                      HttpRequest{}.body_limit,
                      connection_check(record->port)};
  auto answer = agent_.send(request);
  if (!answer) return classify_send_error(answer.error());
  return classify_answer(*answer);
}

// The two flags bound the loop. The longest path is: the cached record fails, the re-read finds
// another one and sets retried, that fails too, the program is started and sets both flags, and a
// third failure returns.
std::expected<json::Value, HostError> AppClient::forward(std::string_view payload, std::chrono::milliseconds timeout,
                                                         bool may_launch) {
  auto record = load_ipc_info(false);
  bool retried = false;
  bool launched = false;
  for (;;) {
    auto outcome = attempt(record, payload, timeout);
    if (auto* answered = std::get_if<send_outcome::Answered>(&outcome)) return std::move(answered->answer);
    if (auto* failed = std::get_if<send_outcome::Failed>(&outcome)) return std::unexpected(failed->error);

    if (!retried) {
      auto fresh = load_ipc_info(true);
      // An equal record would only repeat the attempt just made, so it falls through to the error
      // or the launch.
      bool changed = fresh && (!record || *fresh != *record);
      record = fresh;
      if (changed) {
        retried = true;
        continue;
      }
    }
    // Tested before the launch step: something answered and refused the token, so starting the
    // program is not tried.
    if (std::holds_alternative<send_outcome::Unauthorized>(outcome)) {
      return std::unexpected(HostError{ErrorCode::unauthorized, std::string(protocol::kUnauthorizedMessage)});
    }
    // Unreachable is the one outcome left here; a new alternative of SendOutcome must be handled
    // above, or std::get throws.
    const auto& reason = std::get<send_outcome::Unreachable>(outcome).reason;
    if (!may_launch) return std::unexpected(HostError{ErrorCode::app_not_running, protocol::app_not_running_message(reason)});
    if (launched) return std::unexpected(HostError{ErrorCode::app_unreachable, reason});
    auto running = ensure_app_running();
    if (!running) return std::unexpected(running.error());
    record = *running;
    launched = true;
    // The record has just been read and probed, so the next failure is final without another
    // re-read.
    retried = true;
  }
}

std::expected<ipc::IpcInfo, HostError> AppClient::ensure_app_running() {
  std::lock_guard launch(launch_mutex_);
  // Threads that waited for the launch lock find the program already up here, so a burst of
  // requests does not start it once per request.
  if (auto record = load_ipc_info(true); record && probe_health(*record)) return *record;

  auto started_at = clock_.now();
  auto before = load_ipc_info(false);
  auto program_text = text::to_valid_utf8(app_program_.native());
  auto started = options_.start ? options_.start(app_program_) : start_app(app_program_);
  if (!started) {
    log(LogLevel::error, fmt::format("launching {} failed: {}", program_text, started.error()));
    return std::unexpected(HostError{ErrorCode::app_unreachable, protocol::start_failed_message(program_text, started.error())});
  }
  log(LogLevel::info, fmt::format("launched {} --background", program_text));

  for (;;) {
    // The limit is tested between polls: one begun at 7.99 s still sleeps and probes, so the call
    // can end somewhat after 8 s.
    if (clock_.now() - started_at >= std::chrono::seconds(kStartLimitSeconds)) {
      return std::unexpected(HostError{ErrorCode::app_unreachable, protocol::start_timed_out_message(kStartLimitSeconds)});
    }
    concurrency::sleep_for(clock_, kPollInterval, {});
    auto record = load_ipc_info(true);
    if (!record) continue;
    // An unchanged record may be left from an earlier run, so it is not probed at first. With
    // polls every 60 ms, those up to 300 ms skip it and the one near 360 ms tries it, in case the
    // program wrote the same record again.
    if (before && *record == *before && clock_.now() - started_at <= kUnchangedGrace) continue;
    if (probe_health(*record)) {
      if (debug()) log(LogLevel::debug, "app up after " + elapsed_text(clock_.now() - started_at));
      return *record;
    }
  }
}

}  // namespace nuvex::native_host::host
