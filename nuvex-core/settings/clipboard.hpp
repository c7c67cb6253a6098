#pragma once

#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// The clipboard watcher's switch, and whether copied links open a dialog.
struct Clipboard {
  bool monitor = true;
  bool ask = true;
  friend bool operator==(const Clipboard&, const Clipboard&) = default;
};

constexpr auto json_record(std::type_identity<Clipboard>) {
  using json::field;
  return json::record<Clipboard>("Clipboard", field("monitor", &Clipboard::monitor), field("ask", &Clipboard::ask))
      .defaulted();
}

}  // namespace nuvex::core::settings
