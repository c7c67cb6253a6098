#include "support/host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace nuvex::native_host::testing_support {
namespace {

std::string drain(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    auto n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string frame(std::string_view payload) {
  std::uint32_t n = static_cast<std::uint32_t>(payload.size());
  std::string out(reinterpret_cast<const char*>(&n), 4);
  return out + std::string(payload);
}

std::vector<std::string> frames_in(std::string_view bytes) {
  std::vector<std::string> out;
  while (bytes.size() >= 4) {
    std::uint32_t n;
    std::memcpy(&n, bytes.data(), 4);
    out.emplace_back(bytes.substr(4, n));
    bytes.remove_prefix(4 + n);
  }
  return out;
}

HostProcess::HostProcess(const std::string& program, std::vector<std::string> args, std::vector<std::string> env) {
  // A host that ends without reading (a refused caller) makes writes fail, not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, std::filesystem::path(program).parent_path().c_str());
  // The host starts as a browser starts it: every signal at its default action and none blocked.
  // The test's own ignored SIGPIPE would otherwise outlive the exec, and a host that did not
  // ignore it for its own writes would never be seen dying of it here.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigfillset(&defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_reader_ = std::thread([this, fd = err[0]] {
    err_ = drain(fd);
    ::close(fd);
  });
}

HostProcess::~HostProcess() {
  close_input();
  if (out_ >= 0) ::close(out_);
  if (err_reader_.joinable()) err_reader_.join();
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

bool HostProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::write(in_, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void HostProcess::close_input() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void HostProcess::close_output() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

std::optional<std::string> HostProcess::read_frame() {
  std::uint32_t n = 0;
  if (!read_exactly(reinterpret_cast<char*>(&n), 4)) return std::nullopt;
  std::string payload(n, '\0');
  if (!read_exactly(payload.data(), n)) return std::nullopt;
  return payload;
}

std::string HostProcess::rest() { return drain(out_); }

int HostProcess::wait() {
  close_input();
  if (err_reader_.joinable()) err_reader_.join();
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HostProcess::read_exactly(char* out, std::size_t size) {
  while (size > 0) {
    auto n = ::read(out_, out, size);
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace nuvex::native_host::testing_support
