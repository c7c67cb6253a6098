#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Asking the system to shut down, sleep, hibernate or lock the session.
namespace nuvex::platform {

enum class PowerAction : std::uint8_t { shutdown, sleep, hibernate, lock };

std::string_view power_action_name(PowerAction action);

class Power {
 public:
  virtual ~Power() = default;
  // Asks for the action; the error says why the system refused it.
  virtual std::expected<void, std::string> perform(PowerAction action) = 0;
};

// The programs the system's power actions run; found on PATH unless given as paths.
struct PowerPrograms {
  std::filesystem::path systemctl = "systemctl";
  std::filesystem::path loginctl = "loginctl";
  std::filesystem::path shutdown = "shutdown";
};

// The message `shutdown` shows to logged-in users.
inline constexpr std::string_view kShutdownMessage = "VANDU finished all downloads. Run 'shutdown -c' to cancel.";

// systemd's tools: `systemctl suspend` / `systemctl hibernate`, `loginctl lock-session`, and
// `shutdown -h +1 <message>` (a minute's grace, cancelled by `shutdown -c`). Each is waited for;
// an unsuccessful end reads "<program> exited with exit code: N", a failed start
// "<program>: <system text>".
class SystemPower final : public Power {
 public:
  explicit SystemPower(PowerPrograms programs = {}) : programs_(std::move(programs)) {}
  std::expected<void, std::string> perform(PowerAction action) override;

 private:
  PowerPrograms programs_;
};

// Records what it was asked and does nothing, for tests; `fail_with` makes every later call fail.
class RecordingPower final : public Power {
 public:
  std::expected<void, std::string> perform(PowerAction action) override;
  void fail_with(std::optional<std::string> error);
  std::vector<PowerAction> actions() const;

 private:
  mutable std::mutex mutex_;  // "recording power lock"
  std::vector<PowerAction> actions_;
  std::optional<std::string> error_;
};

}  // namespace nuvex::platform
