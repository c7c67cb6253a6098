#pragma once

#include <cstdint>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::core::manager::jobs {

// What one segment of a download is doing, as the details window shows it.
enum class ConnectionState : std::uint8_t { active, idle, done, retrying, failed };
constexpr auto json_enum(std::type_identity<ConnectionState>) {
  return json::enumeration<ConnectionState>("ConnectionState", {{ConnectionState::active, "active"},
                                                                {ConnectionState::idle, "idle"},
                                                                {ConnectionState::done, "done"},
                                                                {ConnectionState::retrying, "retrying"},
                                                                {ConnectionState::failed, "failed"}});
}

// One segment row of an item's details: first byte, next byte to fetch, end of the segment,
// bytes per second, and the state. JSON keys in this order.
struct ConnectionRow {
  std::uint64_t start = 0;
  std::uint64_t pos = 0;
  std::uint64_t end = 0;
  std::uint64_t speed = 0;
  ConnectionState state = ConnectionState::idle;
  bool operator==(const ConnectionRow&) const = default;
};
constexpr auto json_record(std::type_identity<ConnectionRow>) {
  using json::field;
  using R = ConnectionRow;
  return json::record<R>("ConnectionRow", field("start", &R::start), field("pos", &R::pos), field("end", &R::end),
                         field("speed", &R::speed), field("state", &R::state));
}

}  // namespace nuvex::core::manager::jobs
