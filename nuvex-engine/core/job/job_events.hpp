#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-engine/core/job/job_status.hpp"
#include "nuvex-engine/core/job/finished_download.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {
// Defined by the HTTP source, above the core; events carry it by shared reference.
struct RemoteInfo;
}  // namespace nuvex::engine::http

// The events a job posts on its broadcast channel, in their stable variant order (the variant's
// index is the event's number).
namespace nuvex::engine::core {

namespace job_event {
// The first request or the saved state told size, address, name and validators.
struct Probed {
  std::shared_ptr<const http::RemoteInfo> info;
  bool operator==(const Probed&) const = default;
};
struct StatusChanged {
  JobStatus status = JobStatus::Starting;
  bool operator==(const StatusChanged&) const = default;
};
// A worker took new work: a split (helping false; start is the split point, end the old end) or
// a slow segment it joins (helping true; start is that segment's position).
struct SegmentClaimed {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool helping = false;
  bool operator==(const SegmentClaimed&) const = default;
};
struct Retrying {
  std::string message;
  std::chrono::nanoseconds delay{};
  std::uint32_t attempt = 0;  // 1 for the first retry
  std::uint32_t limit = 0;    // the retries allowed; 0 when the sender knows none
  bool operator==(const Retrying&) const = default;
};
// The server refuses connections beyond this count.
struct ServerLimit {
  std::uint32_t connections = 0;
  bool operator==(const ServerLimit&) const = default;
};
struct RelayCompatible {
  bool compatible = false;
  std::optional<std::string> reason;  // the refusal text when not compatible
  bool operator==(const RelayCompatible&) const = default;
};
struct LinkExpired {
  bool operator==(const LinkExpired&) const = default;
};
struct UrlChanged {
  std::string url;
  bool operator==(const UrlChanged&) const = default;
};
struct Warning {
  std::string text;
  bool operator==(const Warning&) const = default;
};
struct Completed {
  FinishedDownload result;
  bool operator==(const Completed&) const = default;
};
struct Failed {
  records::EngineError error;
  bool operator==(const Failed&) const = default;
};
}  // namespace job_event

using JobEvent = std::variant<job_event::Probed, job_event::StatusChanged, job_event::SegmentClaimed,
                              job_event::Retrying, job_event::ServerLimit, job_event::RelayCompatible,
                              job_event::LinkExpired, job_event::UrlChanged, job_event::Warning,
                              job_event::Completed, job_event::Failed>;

// The event's variant name ("Probed", "StatusChanged", ...).
std::string_view job_event_name(const JobEvent& event);

// How a retry is told to the user: "network error: connection refused by 127.0.0.1:1 — retrying
// in 4 s (2 of 10)". The wait is in whole seconds, rounded up, at least 1; "(2)" without a limit.
std::string retrying_text(const job_event::Retrying& retry);

// The job's broadcast channel holds this many events for each receiver.
inline constexpr std::size_t job_event_capacity = 512;

using JobEventSender = concurrency::BroadcastSender<JobEvent>;
using JobEventReceiver = concurrency::BroadcastReceiver<JobEvent>;

}  // namespace nuvex::engine::core
