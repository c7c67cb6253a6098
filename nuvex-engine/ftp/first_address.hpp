#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/ftp/host_resolver.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

namespace nuvex::engine::ftp {

struct FirstAddress {
  std::string address;  // numeric text
};

using AddressLookup = std::variant<FirstAddress, segmented::FetchFailure, segmented::Stopped>;

// Resolves `host` within `timeout` (on `clock`) and takes the first address of the answer. The
// look-up runs on a thread of its own, so a slow resolver never holds the caller past the
// time-out or a stop. Failures: Timeout (MayMend) when the time-out passes first; Network
// "cannot resolve <host>: <error>" (MayMend) when the resolver fails; Network "<host> has no
// address" (Permanent) for an empty answer.
AddressLookup first_address(std::shared_ptr<const HostResolver> resolver, const std::string& host, std::uint16_t port,
                            std::chrono::nanoseconds timeout, std::stop_token stop, const concurrency::Clock& clock);

}  // namespace nuvex::engine::ftp
