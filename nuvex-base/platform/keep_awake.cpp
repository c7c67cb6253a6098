/*
 * Turns an on/off request into a login manager inhibitor, which lasts as long as its descriptor
 * stays open. Switching on asks for one over the system bus and keeps a private copy of the
 * descriptor; switching off closes it. The mutex is held across the bus call, so concurrent
 * callers wait for it. The recording fake keeps the list of requests instead.
 */
#include "nuvex-base/platform/keep_awake.hpp"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::platform {

namespace {

constexpr std::string_view kLogTarget = "nuvex_base::platform";

// The inhibitor's descriptor, or the reason there is none.
struct Inhibitor {
  int fd = -1;
  std::string failure;
};

Inhibitor take_inhibitor() {
  sd_bus* bus = nullptr;
  if (int r = sd_bus_open_system(&bus); r < 0) return {-1, std::string("no system bus: ") + std::strerror(-r)};
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  Inhibitor out;
  int r = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                             "Inhibit", &error, &reply, "ssss", "sleep:idle", "Vandu", "Downloads are running", "block");
  if (r < 0) {
    // The bus may give an error without a message, in which case the text comes from the negative
    // errno in r.
    out.failure = std::string("no login manager: ") + (error.message != nullptr ? error.message : std::strerror(-r));
  } else {
    int fd = -1;
    r = sd_bus_message_read(reply, "h", &fd);
    // The message owns the descriptor it read; a copy outlives it.
    if (r >= 0) out.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // Two steps can leave fd at -1: reading the reply, which reports through r, and the copy,
    // which reports through errno.
    if (out.fd < 0) out.failure = std::string("no inhibitor descriptor: ") + std::strerror(r < 0 ? -r : errno);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return out;
}

class LogindKeepAwake final : public KeepAwake {
 public:
  ~LogindKeepAwake() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void set(bool on) override {
    std::lock_guard lock(mutex_);  // "keep-awake lock"
    if (on == on_) return;
    // Remembers the request, not its success: after a failed attempt, another set(true) returns
    // early, and a new try needs set(false) first.
    on_ = on;
    if (!on) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return;
    }
    Inhibitor taken = take_inhibitor();
    fd_ = taken.fd;
    if (fd_ < 0 && !told_) {
      told_ = true;
      log::info(kLogTarget, "keep-awake unavailable: " + taken.failure);
    }
  }

 private:
  std::mutex mutex_;
  bool on_ = false;
  bool told_ = false;
  int fd_ = -1;
};

}  // namespace

std::shared_ptr<KeepAwake> system_keep_awake() {
  // One object serves the whole process, and requests are not counted: after two set(true) calls,
  // a single set(false) ends the hold.
  static const std::shared_ptr<KeepAwake> shared = std::make_shared<LogindKeepAwake>();
  return shared;
}

void RecordingKeepAwake::set(bool on) {
  std::lock_guard lock(mutex_);
  calls_.push_back(on);
}

std::vector<bool> RecordingKeepAwake::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool RecordingKeepAwake::is_on() const {
  std::lock_guard lock(mutex_);
  // The empty check comes first because back() on an empty vector is undefined.
  return !calls_.empty() && calls_.back();
}

}  // namespace nuvex::platform
