/*
 * Runs two Node scripts as child processes for tests: a file server that is driven over HTTP, and
 * a phone app that is driven through named pipes. The server takes its faults from a JSON file
 * that is replaced whole while it runs. For the app, a reader thread turns the child's output
 * lines into parsed events in a shared list, and test threads wait on that list under one mutex
 * and condition variable. The app's pipes must be open before the child is spawned, and the thread
 * must be joined before the pipes are closed.
 */
#include "testing/launchers/relay_phone.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "nuvex-base/json/parse.hpp"

#include "testing/fixtures/temp_dir.hpp"

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/launchers/CMakeLists.txt"
#endif

namespace nuvex::testing::launchers {

namespace {

constexpr std::string_view kNode = "/usr/bin/node";

std::filesystem::path outbox_script() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "relay_phone" / "outbox.mjs";
}

}  // namespace

std::expected<std::unique_ptr<RelayPhone>, LaunchError> RelayPhone::start(const std::filesystem::path& device) {
  if (!find_binary(kNode)) return std::unexpected(LaunchError::missing(std::string(kNode)));
  // Only the path of faults.json is passed here; the file itself is written by set_faults under
  // the same name.
  auto launched = launch(kNode, 1,
                         [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
                             const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
                           return std::vector<std::string>{binary.string(), outbox_script().string(),
                                                           "--port", std::to_string(ports.at(0)),
                                                           "--root", device.string(),
                                                           "--faults", (dir / "faults.json").string()};
                         });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<RelayPhone>(new RelayPhone(std::move(*launched)));
}

std::string RelayPhone::url() const { return "http://127.0.0.1:" + std::to_string(port()); }

void RelayPhone::set_faults(std::string_view json) {
  // Written beside and renamed, so the server never reads half a file.
  const auto path = launched_.dir / "faults.json";
  // Both names are in one folder, so the rename stays within one file system and replaces the
  // earlier file in one step. If the write or the rename fails, an exception leaves this method
  // and the earlier faults stay in force.
  const auto temporary = launched_.dir / "faults.json.new";
  auto written = fixtures::write_text_file(temporary, json);
  if (!written) throw std::runtime_error(written.error());
  std::filesystem::rename(temporary, path);
}

}  // namespace nuvex::testing::launchers

namespace nuvex::testing::launchers {
namespace {

std::filesystem::path phone_script() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "relay_phone" / "phone.mjs";
}

}  // namespace

std::expected<std::unique_ptr<PhoneApp>, LaunchError> PhoneApp::start(PhoneAppOptions options) {
  const auto node = find_binary(kNode);
  if (!node) return std::unexpected(LaunchError::missing(std::string(kNode)));
  if (!std::filesystem::exists(phone_script().parent_path() / "node_modules" / "ws")) {
    return std::unexpected(LaunchError::missing("the phone's packages (npm ci --prefix testing/relay_phone)"));
  }
  // Created before anything that can fail, so every early return below runs the destructor. That
  // copes with a half-built object: descriptors start at -1, child_ is empty and reader_ is not
  // joinable.
  std::unique_ptr<PhoneApp> app(new PhoneApp());
  auto dir = fixtures::TempDir::create("relay-phone-app");
  if (!dir) return std::unexpected(LaunchError::failure(dir.error()));
  app->dir_.emplace(std::move(*dir));
  const auto events = app->dir_->path() / "events";
  const auto control = app->dir_->path() / "control";
  if (::mkfifo(events.c_str(), 0600) != 0 || ::mkfifo(control.c_str(), 0600) != 0) {
    return std::unexpected(LaunchError::failure(std::string("mkfifo: ") + std::strerror(errno)));
  }
  // Both pipes are opened for reading and writing before the child opens its ends, so no open
  // blocks; the reader wakes only for the phone's lines and the stop.
  app->events_fd_ = ::open(events.c_str(), O_RDWR | O_CLOEXEC);
  // O_CLOEXEC keeps these descriptors from staying open in the child after exec; the child reaches
  // the pipes by their paths.
  app->control_fd_ = ::open(control.c_str(), O_RDWR | O_CLOEXEC);
  app->stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (app->events_fd_ < 0 || app->control_fd_ < 0 || app->stop_fd_ < 0) {
    return std::unexpected(LaunchError::failure(std::string("phone pipes: ") + std::strerror(errno)));
  }
  std::vector<std::string> argv{node->string(), phone_script().string(),
                                "--service", options.service, "--key", options.api_key,
                                "--ca", options.ca_file.string(), "--email", options.email,
                                "--password", options.password, "--device-id", options.device_id,
                                "--name", options.name, "--outbox", options.outbox.string(),
                                "--status-ms", std::to_string(options.status_interval.count())};
  // Each pair becomes two arguments, so the route ("a", "b") adds "--route" and "a=b".
  for (const auto& [from, to] : options.routes) {
    argv.push_back("--route");
    argv.push_back(from + "=" + to);
  }
  // The events pipe receives the child's output, stderr.log is the file errors() reads back, and
  // the control pipe is its input.
  ChildProcess::Command command{argv, events, app->dir_->path() / "stderr.log", app->dir_->path(), control};
  auto child = ChildProcess::spawn(command);
  if (!child) return std::unexpected(LaunchError::failure(child.error()));
  app->child_.emplace(std::move(*child));
  // The thread keeps a plain pointer to the object. That holds because the object stays at one
  // heap address; returning the unique_ptr moves only the pointer.
  app->reader_ = std::thread([raw = app.get()] { raw->read_events(); });
  // This takes "started" and whatever came before it, so a caller's first next() begins after it,
  // while events() still lists it. The error text is built while app still holds the folder with
  // the log.
  if (!app->next("started", std::chrono::seconds(20))) {
    return std::unexpected(LaunchError::failure("the phone did not start: " + app->errors()));
  }
  return app;
}

// The order matters: the child is stopped, the reader is woken and joined, and only then are the
// descriptors closed. Closing them earlier would leave the reader polling a number that may
// already belong to another file.
PhoneApp::~PhoneApp() {
  if (child_) child_->stop();
  if (stop_fd_ >= 0) {
    // An eventfd takes writes of exactly eight bytes; a nonzero count makes it readable, which
    // ends the reader's unbounded poll.
    const std::uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
  }
  if (reader_.joinable()) reader_.join();
  for (int fd : {events_fd_, control_fd_, stop_fd_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PhoneApp::read_events() {
  // Holds the unfinished end of a line between reads. If one read ends in {"a":1}\n{"b", the first
  // object becomes an event and {"b" waits for the rest.
  std::string pending;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{events_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    // The stop is looked at before the pipe, so lines still unread at that moment are dropped.
    if ((fds[1].revents & POLLIN) != 0) break;
    const ssize_t n = ::read(events_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      auto parsed = json::parse(std::string_view(pending).substr(0, end));
      pending.erase(0, end + 1);
      // A line that is not JSON is skipped without ending the reader.
      if (!parsed) continue;
      {
        // Parsing happens outside the lock, which covers just the append, so waiting tests are not
        // held up by it.
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(*parsed));
      }
      changed_.notify_all();
    }
  }
  {
    // Set under the lock so that a waiter cannot miss the change between testing ended_ and going
    // to sleep.
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

std::optional<json::Value> PhoneApp::next(const std::function<bool(const json::Value&)>& match,
                                          std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  std::optional<json::Value> found;
  // The condition runs with mutex_ held, so match must not call next() or events() on this object.
  // taken_ keeps its place between wakeups and calls, so an event that was passed over is not
  // offered again, even when the wait ends with nothing. With events a, b, c, waiting for c sets
  // taken_ to 3, and a later wait for a needs a new a.
  changed_.wait_for(lock, bound, [&] {
    for (; taken_ < events_.size(); ++taken_) {
      if (match(events_[taken_])) {
        found = events_[taken_++];
        return true;
      }
    }
    return ended_;
  });
  return found;
}

std::optional<json::Value> PhoneApp::next(std::string_view event, std::chrono::milliseconds bound) {
  return next(
      [&](const json::Value& e) {
        // An object without a text "event" field counts as no match, and is passed over like the
        // others.
        const json::Value* name = e.find("event");
        return name != nullptr && name->as_string() != nullptr && *name->as_string() == event;
      },
      bound);
}

std::vector<json::Value> PhoneApp::events() const {
  std::lock_guard lock(mutex_);
  // A copy, so the caller can walk it without the lock while the reader goes on appending.
  return events_;
}

void PhoneApp::control(std::string_view line) {
  // The newline is added here, so callers pass the bare line. It goes out in a single write, and a
  // short write is reported as a failure.
  const std::string text = std::string(line) + "\n";
  if (::write(control_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write the phone's control line");
  }
}

std::string PhoneApp::errors() const { return log_tail(dir_->path() / "stderr.log"); }

}  // namespace nuvex::testing::launchers
