/*
 * Builds a VideoTools service whose yt-dlp is a scripted program, all inside one temporary folder.
 * A test passes the outcomes of successive starts, uses tools like the real service and then reads
 * from starts how the program was called.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::probe {

// The service with yt-dlp played by the scenario stand-in as the custom tool, nothing else on
// PATH and the private temporary folder under the test's own runtime folder.
struct ScenarioService {
  // The given config keeps its other settings, such as a browser for cookies, but its ytdlp_path
  // is always replaced by the scripted program.
  explicit ScenarioService(std::vector<nuvex::testing::fake_tools::ScenarioRun> runs, tools::VideoConfig config = {}) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "run");
    env->set("PATH", (dir.path() / "bin").native());
    env->set("XDG_RUNTIME_DIR", (dir.path() / "run").native());
    // value() throws if the program cannot be installed, so the test fails here and not later with
    // a missing tool.
    program = nuvex::testing::fake_tools::install_ytdlp_scenario(dir.path() / "fake", runs).value();
    config.ytdlp_path = program;
    tools = service::VideoTools::create(dir.path() / "tools", std::move(config), {.environment = env, .clock = &clock});
  }

  std::vector<nuvex::testing::fake_tools::ScenarioStart> starts() const {
    return nuvex::testing::fake_tools::scenario_starts(program);
  }
  std::filesystem::path cookie_folder() const { return dir.path() / "run" / "vandu-video"; }

  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("scenario-tool").value();
  std::shared_ptr<platform::FakeEnvironment> env = std::make_shared<platform::FakeEnvironment>();
  // The service gets a plain pointer to this clock. It stands above tools so that it is destroyed
  // after it; a copy of tools must not outlive this struct.
  concurrency::ManualClock clock;
  std::filesystem::path program;
  std::shared_ptr<service::VideoTools> tools;
};

}  // namespace nuvex::video::probe
