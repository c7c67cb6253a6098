#pragma once

#include "app/host/opener.hpp"

namespace nuvex::app::gtk {

// Opens web addresses with the desktop's default handler; a failure is logged.
class GioOpener final : public host::Opener {
 public:
  void open_url(const std::string& url) override;
};

}  // namespace nuvex::app::gtk
