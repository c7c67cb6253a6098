#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// The commands the manager sends a running job on its unbounded command channel; the job task
// (and the transfer under it) holds the one receiver.
namespace nuvex::engine::core {

using ChangeAddressReply = std::expected<void, records::EngineError>;

namespace job_command {
// Switch the download to a new address; the reply carries success or why the job refused.
struct ChangeAddress {
  std::string url;
  concurrency::OneshotSender<ChangeAddressReply> reply;
};
// Aim at a new number of connections (a stream job ignores it).
struct SetConnections {
  std::uint8_t connections = 0;
};
}  // namespace job_command

using JobCommand = std::variant<job_command::ChangeAddress, job_command::SetConnections>;

using JobCommandSender = concurrency::Sender<JobCommand>;
using JobCommandReceiver = concurrency::Receiver<JobCommand>;

}  // namespace nuvex::engine::core
