/*
 * Maps each power action to a command line, runs it to its end and turns the outcome into success
 * or an error text. A failure to run the program is passed on as its own message, and an
 * unsuccessful exit is described by the program's name and status. The recording variant runs
 * nothing and answers from its stored error.
 */
#include "nuvex-base/platform/power.hpp"

#include "nuvex-base/platform/process/captured_run.hpp"

namespace nuvex::platform {
namespace {

std::expected<void, std::string> run_program(const std::filesystem::path& program, std::vector<std::string> args) {
  ProcessSpec process{program, std::move(args), ProcessGrouping::own_group, true};
  auto run = run_captured(process);
  if (!run) return std::unexpected(run.error().message());
  if (run->status.success()) return {};
  // filename() drops the folder, so /usr/bin/systemctl is reported as systemctl.
  return std::unexpected(program.filename().string() + " exited with " + run->status.text());
}

}  // namespace

std::string_view power_action_name(PowerAction action) {
  switch (action) {
    case PowerAction::shutdown: return "shutdown";
    case PowerAction::sleep: return "sleep";
    case PowerAction::hibernate: return "hibernate";
    case PowerAction::lock: return "lock";
  }
  return "unknown";
}

std::expected<void, std::string> SystemPower::perform(PowerAction action) {
  switch (action) {
    case PowerAction::shutdown: return run_program(programs_.shutdown, {"-h", "+1", std::string(kShutdownMessage)});
    case PowerAction::sleep: return run_program(programs_.systemctl, {"suspend"});
    case PowerAction::hibernate: return run_program(programs_.systemctl, {"hibernate"});
    case PowerAction::lock: return run_program(programs_.loginctl, {"lock-session"});
  }
  // Reached when the value matches none of the enumerators, as a cast integer might.
  return std::unexpected(std::string("unknown power action"));
}

std::expected<void, std::string> RecordingPower::perform(PowerAction action) {
  std::lock_guard lock(mutex_);
  // Recorded before the error is looked at, so actions() lists failed requests too.
  actions_.push_back(action);
  if (error_) return std::unexpected(*error_);
  return {};
}

void RecordingPower::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  // Passing nullopt makes later calls succeed again.
  error_ = std::move(error);
}

std::vector<PowerAction> RecordingPower::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

}  // namespace nuvex::platform
