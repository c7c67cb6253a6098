#pragma once

#include <memory>
#include <mutex>
#include <vector>

// Keeping the computer awake while downloads run. On Linux the system's login manager holds a
// "sleep:idle" inhibitor for as long as the request is on; tests use the recording fake.
namespace nuvex::platform {

class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  // Asks the system to stay awake (true) or ends the request (false). Switching on while on, or
  // off while off, changes nothing. Safe for concurrent callers.
  virtual void set(bool on) = 0;
};

// The login manager's inhibitor ("Inhibit" of org.freedesktop.login1 on the system bus, what
// "sleep:idle", mode "block"), held as its file descriptor while on. Without a system bus or a
// login manager nothing is held and one info line is logged (target nuvex_base::platform).
std::shared_ptr<KeepAwake> system_keep_awake();

// A fake that records every call, in order.
class RecordingKeepAwake final : public KeepAwake {
 public:
  void set(bool on) override;
  std::vector<bool> calls() const;
  // The last value set; false before any call.
  bool is_on() const;

 private:
  mutable std::mutex mutex_;
  std::vector<bool> calls_;
};

}  // namespace nuvex::platform
