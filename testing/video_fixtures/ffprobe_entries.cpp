#include "testing/video_fixtures/ffprobe_entries.hpp"

#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::video_fixtures {

std::string ffprobe_entries(const std::filesystem::path& file, const std::string& entries) {
  auto run = launchers::run_command({"/usr/bin/ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", file.string()});
  return run && run->exit_code == 0 ? run->out : std::string();
}

}  // namespace nuvex::testing::video_fixtures
