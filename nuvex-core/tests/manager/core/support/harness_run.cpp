#include "support/harness_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core::testing {

namespace fs = std::filesystem;
namespace launchers = nuvex::testing::launchers;

fs::path core_harness_path() {
  return fs::path(VANDU_BINARY_DIR) / "tools" / "vandu-core-harness" / "vandu-core-harness";
}

namespace {

std::string quoted_argument(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The text of `path` from byte `from` on.
std::string text_from(const fs::path& path, std::size_t from) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

HarnessRun::HarnessRun(const fs::path& work, int round, const std::vector<std::string>& extra_args)
    : out_(work / ("out-" + std::to_string(round) + ".log")) {
  const fs::path fifo = work / ("in-" + std::to_string(round));
  if (mkfifo(fifo.c_str(), 0600) != 0) return;
  commands_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // does not wait for the reader
  std::string script = "XDG_STATE_HOME=" + quoted_argument((work / "state").string()) + " exec " +
                       quoted_argument(core_harness_path().string()) + " --data-dir " +
                       quoted_argument((work / "data").string()) + " --download-dir " +
                       quoted_argument((work / "dl").string());
  for (const std::string& arg : extra_args) script += " " + quoted_argument(arg);
  script += " < " + quoted_argument(fifo.string());
  auto spawned = launchers::ChildProcess::spawn(
      {{"/bin/sh", "-c", script}, out_, work / ("err-" + std::to_string(round) + ".log"), {}});
  if (spawned) child_.emplace(std::move(*spawned));
}

HarnessRun::~HarnessRun() {
  if (commands_ >= 0) close(commands_);
}

bool HarnessRun::send(const std::string& line) const {
  const std::string text = line + "\n";
  return write(commands_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> HarnessRun::next_line(const std::function<bool(std::string_view)>& accept,
                                                 std::chrono::milliseconds bound) {
  std::optional<std::string> found;
  (void)nuvex::testing::fixtures::eventually(
      [&] {
        const std::string text = text_from(out_, taken_);
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
          std::string_view line(text.data() + start, end - start);
          start = end + 1;
          if (accept(line)) {
            found = std::string(line);
            taken_ += start;
            return true;
          }
        }
        return false;
      },
      bound);
  return found;
}

std::optional<std::string> HarnessRun::reply(const std::string& command, std::chrono::milliseconds bound) {
  const std::string tag = "{\"reply\":\"" + command + "\"";
  return next_line([&](std::string_view line) { return line.starts_with(tag); }, bound);
}

std::optional<std::string> HarnessRun::ask(const std::string& command, std::chrono::milliseconds bound) {
  if (!send(command)) return std::nullopt;
  return reply(command.substr(0, command.find(' ')), bound);
}

std::optional<int> HarnessRun::kill_now() {
  if (!child_) return std::nullopt;
  if (::kill(child_->pid(), SIGKILL) != 0) return std::nullopt;
  return child_->wait(std::chrono::seconds(30));
}

std::optional<int> HarnessRun::quit() {
  if (!child_) return std::nullopt;
  (void)send("quit");
  return child_->wait(std::chrono::seconds(30));
}

std::optional<std::string> text_key(std::string_view line, std::string_view key) {
  const std::string tag = "\"" + std::string(key) + "\":\"";
  const std::size_t at = line.find(tag);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + tag.size();
  const std::size_t to = line.find('"', from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(from, to - from));
}

}  // namespace nuvex::core::manager::core::testing
