#pragma once

#include <string>

// Desktop notifications as the shell's logic sees them.
namespace nuvex::app::host {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows a notification with this title and body (both final texts). Returns at once: the
  // notification server is never waited on by the caller; a failure is the notifier's to log.
  virtual void notify(std::string title, std::string body) = 0;
};

}  // namespace nuvex::app::host
