#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// What a running segmented transfer tells its job (events) and what the job tells it (control
// messages). The job handle forwards the events onto its own event channel.
namespace nuvex::engine::segmented {

namespace job_event {
// A worker took work by splitting a segment (start = the split point, end = the former end) or by
// helping a slow one (start = its position, end = its end).
struct SegmentClaimed {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool helper = false;
  bool operator==(const SegmentClaimed&) const = default;
};
// A request failed and is tried again after `delay`.
struct Retrying {
  std::string message;
  std::chrono::nanoseconds delay{};
  std::uint32_t attempt = 0;
  bool operator==(const Retrying&) const = default;
};
// The connection count a server allows, as learned from its refusals.
struct ServerLimit {
  std::uint32_t connections = 0;
  bool operator==(const ServerLimit&) const = default;
};
struct AddressChanged {
  std::string address;
  bool operator==(const AddressChanged&) const = default;
};
// A text for the user ("... (server does not support resuming)").
struct Notice {
  std::string message;
  bool operator==(const Notice&) const = default;
};
}  // namespace job_event

using JobEvent = std::variant<job_event::SegmentClaimed, job_event::Retrying, job_event::ServerLimit,
                              job_event::AddressChanged, job_event::Notice>;

namespace job_control {
// The user changed the connection count of the running download.
struct SetConnections {
  std::uint8_t count = 0;
};
// The download's address changes; the reply gets success or why not.
struct ChangeAddress {
  std::string address;
  concurrency::OneshotSender<std::expected<void, records::EngineError>> reply;
};
}  // namespace job_control

using JobControl = std::variant<job_control::SetConnections, job_control::ChangeAddress>;

}  // namespace nuvex::engine::segmented
