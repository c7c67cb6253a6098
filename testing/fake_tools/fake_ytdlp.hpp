#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The yt-dlp stand-in that plays a scenario of runs (testing/fake_tools/yt-dlp-scenario, whose
// first lines say how), so a test counts the tool's starts run by run and reads each argument list.
namespace nuvex::testing::fake_tools {

// What one start of the stand-in does.
struct ScenarioRun {
  std::string out{};
  std::string err{};
  int exit_code = 0;
  bool pause = false;  // after writing, waits until killed
  bool child = false;  // starts a child in its group that keeps both pipes open
  bool close_output = false;  // after writing, closes both output streams (then pauses or exits)
  // Once its start is logged, waits for a line on the FIFO "<copy>.gate" before writing anything
  // (release_scenario_gate).
  bool gated = false;
};

// A copy of the stand-in at `folder`/yt-dlp playing `runs`, answering "--version" with `version`.
std::expected<std::filesystem::path, std::string> install_ytdlp_scenario(const std::filesystem::path& folder,
                                                                        const std::vector<ScenarioRun>& runs,
                                                                        const std::string& version = "2025.11.12");

// A JSON dump file as the tool prints it: on one line, with its line feed; empty when the file
// does not read as JSON.
std::string dump_on_one_line(const std::filesystem::path& file);

// Lets one gated start go on: writes a line to its FIFO, waiting until such a start reads it.
std::expected<void, std::string> release_scenario_gate(const std::filesystem::path& program);

// One start as the stand-in logged it.
struct ScenarioStart {
  std::vector<std::string> args;
  pid_t pid = -1;
  std::optional<pid_t> child;
  bool had_cookie_file = false;            // a "--cookies" argument came
  std::optional<std::string> cookie_text;  // what that file held, none when unreadable
  unsigned cookie_mode = 0;
  unsigned folder_mode = 0;

  bool has(std::string_view arg) const;
  // The argument after `option`, none when it does not come.
  std::optional<std::string> after(std::string_view option) const;
};

// The starts logged so far by the copy at `program`.
std::vector<ScenarioStart> scenario_starts(const std::filesystem::path& program);

// Waits, polling the log within `limit`, until `count` starts are logged; gives them.
std::vector<ScenarioStart> wait_for_starts(const std::filesystem::path& program, std::size_t count,
                                           std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace nuvex::testing::fake_tools
