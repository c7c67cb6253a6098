/*
 * Installs a scripted yt-dlp program, steers it and reads back what it logged. Everything passes
 * through files named after the program's path: the scenario, the version answer and the optional
 * FIFO are written here, and the log of starts is read here. The path returned by the installation
 * is therefore what the other functions need. A gated run is usually handled by installing,
 * starting the program, waiting for its start to be logged and then releasing the gate.
 */
#include "testing/fake_tools/fake_ytdlp.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "testing/fixtures/eventually.hpp"

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/fake_tools/CMakeLists.txt"
#endif

namespace nuvex::testing::fake_tools {

namespace fs = std::filesystem;

namespace {

// One JSON object per run, in the order given. The text holds only the bracket before the first
// run, so the size test puts commas between runs only; no runs at all give an empty array.
std::string scenario_text(const std::vector<ScenarioRun>& runs) {
  std::string text = "[";
  for (const ScenarioRun& run : runs) {
    if (text.size() > 1) text += ",\n";
    text += "{\"stdout\": " + json::quoted(run.out) + ", \"stderr\": " + json::quoted(run.err) +
            ", \"exit\": " + std::to_string(run.exit_code) + ", \"pause\": " + (run.pause ? "true" : "false") +
            ", \"child\": " + (run.child ? "true" : "false") +
            ", \"closeOutput\": " + (run.close_output ? "true" : "false") +
            ", \"gated\": " + (run.gated ? "true" : "false") + "}";
  }
  return text + "]\n";
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing before the test makes a failed write show up here instead of being lost when the
  // stream is destroyed.
  return static_cast<bool>(out.flush());
}

// Reads either integer form the JSON value may hold; a missing member or another type gives none,
// which lets callers pass the result of `find` unchecked.
std::optional<std::int64_t> number(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (const auto* u = v->as_u64()) return static_cast<std::int64_t>(*u);
  if (const auto* i = v->as_i64()) return *i;
  return std::nullopt;
}

}  // namespace

bool ScenarioStart::has(std::string_view arg) const { return std::find(args.begin(), args.end(), arg) != args.end(); }

// Looks at the first occurrence only. With the arguments "-f" and "best", asking for "-f" gives
// "best", while asking for "best" gives none because nothing follows it.
std::optional<std::string> ScenarioStart::after(std::string_view option) const {
  auto at = std::find(args.begin(), args.end(), option);
  if (at == args.end() || std::next(at) == args.end()) return std::nullopt;
  return *std::next(at);
}

// The program must not be started before this returns, since its scenario, version answer and gate
// are put beside it after the program itself is in place.
std::expected<fs::path, std::string> install_ytdlp_scenario(const fs::path& folder, const std::vector<ScenarioRun>& runs,
                                                           const std::string& version) {
  const fs::path source = fs::path(VANDU_SOURCE_DIR) / "testing" / "fake_tools" / "yt-dlp-scenario";
  const fs::path target = folder / "yt-dlp";
  fs::path staging = target;
  staging += ".writing";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Copied to a sibling and renamed, so no descriptor open for writing makes a start fail.
  if (!ec) fs::copy_file(source, staging, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(staging, fs::perms(0755), ec);
  if (!ec) fs::rename(staging, target, ec);
  if (ec) return std::unexpected("cannot install " + source.string() + " as " + target.string() + ": " + ec.message());
  fs::path scenario = target;
  scenario += ".scenario";
  fs::path answer = target;
  answer += ".version";
  if (!write_text(scenario, scenario_text(runs)) || !write_text(answer, version + "\n"))
    return std::unexpected("cannot write the scenario beside " + target.string());
  fs::path gate = target;
  gate += ".gate";
  // `mkfifo` fails on an existing path, so the gate of an earlier installation goes first. It also
  // goes when no run is gated.
  fs::remove(gate, ec);
  if (std::any_of(runs.begin(), runs.end(), [](const ScenarioRun& run) { return run.gated; }) &&
      ::mkfifo(gate.c_str(), 0600) != 0) {
    return std::unexpected("cannot make " + gate.string() + ": " + std::strerror(errno));
  }
  return target;
}

// Parsing and writing the value again drops the line breaks of a pretty-printed dump, as line
// breaks inside strings are escaped in JSON.
std::string dump_on_one_line(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto value = json::parse(text);
  if (!value) return {};
  return json::to_text(*value) + "\n";
}

namespace {

// One write of `line` to the FIFO's write end; EPIPE when no reader is there any more, without
// the signal that would end the process.
ssize_t write_without_sigpipe(int fd, std::string_view line) {
  sigset_t pipe_only;
  sigset_t before;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  // The signal mask belongs to the calling thread, so other threads keep their handling of
  // SIGPIPE.
  pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
  ssize_t sent = -1;
  do {
    sent = ::write(fd, line.data(), line.size());
  } while (sent < 0 && errno == EINTR);
  const int error = errno;
  // The failed write left a SIGPIPE pending on this thread. It is taken off with a zero timeout
  // before the old mask returns, otherwise it would be delivered at that moment.
  if (sent < 0 && error == EPIPE) {
    const timespec none{};
    while (sigtimedwait(&pipe_only, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // The calls above may change `errno`, and the caller decides by EPIPE whether to try again.
  errno = error;
  return sent;
}

}  // namespace

std::expected<void, std::string> release_scenario_gate(const fs::path& program) {
  fs::path gate = program;
  gate += ".gate";
  // Opening the FIFO waits for a gated start that reads it. The line is held open until it is
  // read whole: a FIFO drops what is in it once no end is open, and a start that has just taken
  // its own line may be the only reader when this one is written, closing without reading it.
  // Should that start close before the line is written (EPIPE, nothing written), the line waits
  // for the next reader.
  constexpr std::string_view kLine = "go\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    int fd = -1;
    do {
      // Without O_NONBLOCK this blocks until a reader has the FIFO open; a program installed
      // without a gated run has no FIFO, and the open fails at once.
      fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected("cannot open " + gate.string() + ": " + std::strerror(errno));
    const ssize_t sent = write_without_sigpipe(fd, kLine);
    const int write_error = errno;
    // Only a reader that left before the write leads to another round, and only until the
    // deadline; other failures are reported below.
    if (sent < 0 && write_error == EPIPE && std::chrono::steady_clock::now() < deadline) {
      ::close(fd);
      continue;
    }
    const bool written = sent == static_cast<ssize_t>(kLine.size());
    // FIONREAD gives the bytes still unread in the FIFO: 3 after the write, 0 once a start has
    // taken the line. Only then may the descriptor be closed.
    const bool read = written && testing::fixtures::eventually([&] {
      int left = 0;
      return ::ioctl(fd, FIONREAD, &left) == 0 && left == 0;
    }, std::chrono::seconds(60));
    ::close(fd);
    if (!written) return std::unexpected("cannot write " + gate.string() + ": " + std::strerror(write_error));
    if (!read) return std::unexpected("no gated start read " + gate.string());
    return {};
  }
}

// Reads the whole log afresh at each call, one JSON object per line, oldest start first. A missing
// log gives an empty list.
std::vector<ScenarioStart> scenario_starts(const fs::path& program) {
  fs::path log = program;
  log += ".runs";
  std::ifstream in(log);
  std::vector<ScenarioStart> starts;
  std::string line;
  while (std::getline(in, line)) {
    auto value = json::parse(line);
    if (!value || !value->is_object()) break;  // a line still being written
    ScenarioStart start;
    if (const json::Value* args = value->find("args"); args && args->as_array()) {
      for (const json::Value& arg : *args->as_array()) {
        if (const auto* text = arg.as_string()) start.args.push_back(*text);
      }
    }
    // A pid of -1 marks an entry that carries none, so it must not be passed to `kill`, where -1
    // addresses many processes.
    start.pid = static_cast<pid_t>(number(value->find("pid")).value_or(-1));
    if (auto child = number(value->find("child"))) start.child = static_cast<pid_t>(*child);
    // The member's presence alone tells that a cookie file was named; a value that is not a string
    // leaves the text unset.
    if (const json::Value* text = value->find("cookieText")) {
      start.had_cookie_file = true;
      if (const auto* s = text->as_string()) start.cookie_text = *s;
    }
    start.cookie_mode = static_cast<unsigned>(number(value->find("cookieMode")).value_or(0));
    start.folder_mode = static_cast<unsigned>(number(value->find("folderMode")).value_or(0));
    starts.push_back(std::move(start));
  }
  return starts;
}

// Running out of time is not reported: the log is read once more and returned as it stands, so
// callers must check the size, which may be below `count` or above it.
std::vector<ScenarioStart> wait_for_starts(const fs::path& program, std::size_t count, std::chrono::milliseconds limit) {
  (void)fixtures::eventually([&] { return scenario_starts(program).size() >= count; }, limit);
  return scenario_starts(program);
}

}  // namespace nuvex::testing::fake_tools
