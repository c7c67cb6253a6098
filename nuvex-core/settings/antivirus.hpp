#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

enum class AntivirusKind : std::uint8_t { auto_, defender, clamav, custom };
constexpr auto json_enum(std::type_identity<AntivirusKind>) {
  return json::enumeration<AntivirusKind>("AntivirusKind", {{AntivirusKind::auto_, "auto"},
                                                            {AntivirusKind::defender, "defender"},
                                                            {AntivirusKind::clamav, "clamav"},
                                                            {AntivirusKind::custom, "custom"}});
}

// Whether finished files go to a virus scanner, which one and which files. `command` and `args`
// name a program to run: an imported file never changes them (see exchange.hpp).
struct Antivirus {
  bool enabled = false;
  AntivirusKind kind = AntivirusKind::auto_;
  std::string command;
  std::string args;  // one argument line, not a list
  std::vector<std::string> extensions;  // empty: every file
  friend bool operator==(const Antivirus&, const Antivirus&) = default;
};

constexpr auto json_record(std::type_identity<Antivirus>) {
  using json::field;
  using A = Antivirus;
  return json::record<A>("Antivirus", field("enabled", &A::enabled), field("kind", &A::kind),
                         field("command", &A::command), field("args", &A::args), field("extensions", &A::extensions))
      .defaulted();
}

}  // namespace nuvex::core::settings
