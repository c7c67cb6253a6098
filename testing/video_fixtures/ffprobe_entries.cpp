/*
 * Runs ffprobe on a file and returns what it prints, as text, as rows or as one comma-joined
 * value. The public functions differ only in the output form they ask for and in how they split
 * the text.
 */
#include "testing/video_fixtures/ffprobe_entries.hpp"

#include <sstream>

#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::video_fixtures {

namespace {

std::string ffprobe_text(const std::filesystem::path& file, const std::string& entries, const std::string& form) {
  auto run = launchers::run_command({"/usr/bin/ffprobe", "-v", "error", "-show_entries", entries, "-of", form, file.string()});
  // A failed start and a non-zero exit both give the empty string, so callers can't tell them from
  // a run that printed nothing.
  return run && run->exit_code == 0 ? run->out : std::string();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::string ffprobe_entries(const std::filesystem::path& file, const std::string& entries) {
  return ffprobe_text(file, entries, "csv=p=0");
}

std::vector<std::string> ffprobe_rows(const std::filesystem::path& file, const std::string& entries) {
  return lines_of(ffprobe_entries(file, entries));
}

std::string ffprobe_joined(const std::filesystem::path& file, const std::string& entries) {
  std::string joined;
  // This form prints one bare value per line, so a value that itself holds commas arrives whole
  // and unquoted.
  for (const std::string& value : lines_of(ffprobe_text(file, entries, "default=noprint_wrappers=1:nokey=1"))) {
    if (!joined.empty()) joined += ',';
    joined += value;
  }
  return joined;
}

}  // namespace nuvex::testing::video_fixtures
