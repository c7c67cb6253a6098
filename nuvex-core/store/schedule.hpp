#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/tagged_union.hpp"

namespace nuvex::core::store {

// What happens when a queue has finished.
namespace post {
struct None {
  bool operator==(const None&) const = default;
};
struct Exit {
  bool operator==(const Exit&) const = default;
};
struct Sleep {
  bool operator==(const Sleep&) const = default;
};
struct Hibernate {
  bool operator==(const Hibernate&) const = default;
};
struct Shutdown {
  bool operator==(const Shutdown&) const = default;
};
struct Lock {
  bool operator==(const Lock&) const = default;
};
struct Sound {
  bool operator==(const Sound&) const = default;
};
struct Command {
  std::string command;
  bool operator==(const Command&) const = default;
};
}  // namespace post

struct PostAction : std::variant<post::None, post::Exit, post::Sleep, post::Hibernate, post::Shutdown, post::Lock,
                                 post::Sound, post::Command> {
  using variant::variant;
  PostAction() : variant(post::None{}) {}
};

constexpr auto json_union(std::type_identity<PostAction>) {
  using json::content_variant;
  using json::unit_variant;
  return json::adjacent_union<PostAction>(
      "PostAction", "type", "value", unit_variant<post::None>("none", "None"),
      unit_variant<post::Exit>("exit", "Exit"), unit_variant<post::Sleep>("sleep", "Sleep"),
      unit_variant<post::Hibernate>("hibernate", "Hibernate"), unit_variant<post::Shutdown>("shutdown", "Shutdown"),
      unit_variant<post::Lock>("lock", "Lock"), unit_variant<post::Sound>("sound", "Sound"),
      content_variant("command", "Command", &post::Command::command));
}

// A queue's schedule, stored as JSON in the `schedule` column.
struct Schedule {
  bool enabled = false;
  std::optional<std::string> start_time;
  std::optional<std::string> stop_time;
  std::vector<std::uint8_t> days;
  std::optional<std::string> once_date;
  bool retry_failed = false;
  PostAction on_complete;
  bool wake = false;

  bool operator==(const Schedule&) const = default;
};

constexpr auto json_record(std::type_identity<Schedule>) {
  using json::field;
  return json::record<Schedule>("Schedule", field("enabled", &Schedule::enabled),
                                field("startTime", &Schedule::start_time), field("stopTime", &Schedule::stop_time),
                                field("days", &Schedule::days), field("onceDate", &Schedule::once_date),
                                field("retryFailed", &Schedule::retry_failed),
                                field("onComplete", &Schedule::on_complete), field("wake", &Schedule::wake))
      .defaulted();
}

}  // namespace nuvex::core::store
