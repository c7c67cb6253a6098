#pragma once

#include <string>

// Hands web addresses to the user's own browser.
namespace nuvex::app::host {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual void open_url(const std::string& url) = 0;
};

}  // namespace nuvex::app::host
