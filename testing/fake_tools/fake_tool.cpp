/*
 * Generates small shell programs from a description of their behaviour and puts them in place as
 * executables. The description becomes script text first, which is then written to a sibling file
 * and renamed over the target. Starts are counted from outside, through the log file that the
 * script itself appends to.
 */
#include "testing/fake_tools/fake_tool.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace nuvex::testing::fake_tools {
namespace {

// The text as one single-quoted shell word.
std::string shell_word(std::string_view text) {
  // A quote cannot be escaped inside single quotes, so it closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// The order of the lines is the behaviour: a start is logged before the gate, so it can be counted
// while it still waits, and the gate comes before any output.
std::string script_of(const FakeTool& tool) {
  std::string script = "#!/bin/sh\n";
  if (tool.start_log) script += "echo \"$*\" >> " + shell_word(tool.start_log->native()) + "\n";
  if (tool.gate) script += "read line < " + shell_word(tool.gate->native()) + "\n";
  if (!tool.out.empty()) script += "printf '%s' " + shell_word(tool.out) + "\n";
  if (!tool.err.empty()) script += "printf '%s' " + shell_word(tool.err) + " >&2\n";
  // `exec` replaces the shell, so the sleep keeps the pid of the started program and the exit line
  // below is not reached.
  if (tool.hang) script += "exec sleep 3600\n";
  // A padding of 10 lengthens the script by 13 bytes: the comment sign, a space, ten letters and
  // the line feed.
  if (tool.padding > 0) script += "# " + std::string(tool.padding, 'x') + "\n";
  script += "exit " + std::to_string(tool.exit_code) + "\n";
  return script;
}

std::string failure(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

}  // namespace

std::expected<void, std::string> write_fake_tool(const std::filesystem::path& path, const FakeTool& tool) {
  const std::string script = script_of(tool);
  std::filesystem::path staging = path;
  staging += ".writing";
  const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return std::unexpected(failure(staging, errno));
  std::size_t done = 0;
  while (done < script.size()) {
    const ssize_t n = ::write(fd, script.data() + done, script.size() - done);
    // An interrupted write took nothing, so it is repeated from the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before `close`, which may overwrite `errno`.
      const int error = errno;
      ::close(fd);
      return std::unexpected(failure(staging, error));
    }
    done += static_cast<std::size_t>(n);
  }
  // The mode given to `open` is cut by the umask and ignored for a file that already exists, so it
  // is set again here.
  const bool executable = ::fchmod(fd, 0755) == 0;
  const int error = errno;
  if (::close(fd) != 0 || !executable) return std::unexpected(failure(staging, executable ? errno : error));
  if (::rename(staging.c_str(), path.c_str()) != 0) return std::unexpected(failure(path, errno));
  return {};
}

std::expected<void, std::string> write_answering_tool(const std::filesystem::path& path, std::string_view name,
                                                      std::optional<std::filesystem::path> start_log) {
  FakeTool tool;
  if (name == "yt-dlp")
    tool.out = kYtdlpVersionOutput;
  else if (name == "ffmpeg")
    tool.out = kFfmpegVersionOutput;
  else if (name == "ffprobe")
    tool.out = kFfprobeVersionOutput;
  else if (name == "deno")
    tool.out = kDenoVersionOutput;
  else
    return std::unexpected("no such tool: " + std::string(name));
  tool.start_log = std::move(start_log);
  return write_fake_tool(path, tool);
}

std::size_t starts(const std::filesystem::path& start_log) {
  // A log that does not exist yet reads as no lines, hence zero starts.
  std::ifstream in(start_log);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace nuvex::testing::fake_tools
