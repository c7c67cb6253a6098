#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nuvex::native_host::testing_support {

// One native-messaging frame: the 4-byte native-order length, then the payload.
std::string frame(std::string_view payload);
// The frames in `bytes`, in order.
std::vector<std::string> frames_in(std::string_view bytes);

// The host started as a browser starts it: `program` with `args`, its folder as working folder,
// pipes on its streams, every signal at its default action, and exactly the environment `env`.
// Standard error is collected whole.
class HostProcess {
 public:
  HostProcess(const std::string& program, std::vector<std::string> args, std::vector<std::string> env);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Writes what the host reads; false once it stopped reading (SIGPIPE is ignored in the test).
  bool write(std::string_view bytes);
  void close_input();
  // Stops reading what the host writes, as a browser that has gone: its next write fails.
  void close_output();
  // The next frame on the host's standard output; none at its end.
  std::optional<std::string> read_frame();
  // Everything the host writes on standard output from here to its end.
  std::string rest();
  // Closes the input and waits for the end; the exit code (-1 when it did not exit).
  int wait();
  const std::string& err() const { return err_; }

 private:
  bool read_exactly(char* out, std::size_t size);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::thread err_reader_;
  std::string err_;
};

}  // namespace nuvex::native_host::testing_support
