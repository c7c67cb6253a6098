/*
 * Holds the sound preferences and their JSON mapping; a section that reads {"volume": 0.3} keeps
 * enabled true and complete_sound "classic" from the initialisers.
 */
#pragma once

#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// Which sounds play and how loud. The volume is held as read (no clamping); the player clamps.
struct Sounds {
  bool enabled = true;
  bool on_complete = true;
  bool on_failed = true;
  bool on_queue_done = true;
  // A float with no bounds in the field list, so 1.5 is kept as 1.5, and numeric_fields leaves it
  // out.
  float volume = 0.6F;
  // Free text, unlike the enumerated ProxyMode, so a name that matches no sound still reads
  // without an error.
  std::string complete_sound = "classic";
  std::string custom_complete;
  std::string custom_failed;
  std::string custom_queue;
  friend bool operator==(const Sounds&, const Sounds&) = default;
};

constexpr auto json_record(std::type_identity<Sounds>) {
  using json::field;
  using S = Sounds;
  return json::record<S>("Sounds", field("enabled", &S::enabled), field("onComplete", &S::on_complete),
                         field("onFailed", &S::on_failed), field("onQueueDone", &S::on_queue_done),
                         field("volume", &S::volume), field("completeSound", &S::complete_sound),
                         field("customComplete", &S::custom_complete), field("customFailed", &S::custom_failed),
                         field("customQueue", &S::custom_queue))
      .defaulted();
}

}  // namespace nuvex::core::settings
