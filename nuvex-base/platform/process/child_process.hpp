#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Child processes: what to start and how it ended. Every child starts with its standard input on
// /dev/null, an empty signal mask and default signal actions, in a process group (or session) of
// its own so that it and whatever it starts can be ended together.
namespace nuvex::platform {

enum class ProcessGrouping : std::uint8_t {
  own_group,    // a new process group (the child leads it)
  own_session,  // a new session, detached from the caller's terminal
  inherited,    // the caller's group (tests of what is done without a group of its own)
};

struct ProcessSpec {
  std::filesystem::path program;  // started as given, unless `search_path`
  std::vector<std::string> args;  // after the program's own name, each one argument, unchanged
  ProcessGrouping grouping = ProcessGrouping::own_group;
  bool search_path = false;  // look a bare program name up in PATH
  // Set in the child on top of the program's own environment (a name given here replaces it).
  std::vector<std::pair<std::string, std::string>> environment{};
  // The child is killed (SIGKILL) when the thread that started it ends, also when the program
  // dies. That thread must then be the one that waits for the child.
  bool dies_with_spawner = false;
};

// How a child ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;

  bool success() const { return code == 0; }
  // The code, or 128 + N for a death by signal N (as a shell reports it).
  int shell_code() const;
  // "exit code: N" or "signal: N".
  std::string text() const;
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// A child that could not be started (or waited for).
struct ProcessError {
  std::string program;
  int error = 0;  // errno
  // "<program>: <system text>".
  std::string message() const;
};

}  // namespace nuvex::platform
