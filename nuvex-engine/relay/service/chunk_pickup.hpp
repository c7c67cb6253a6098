#pragma once

#include <stop_token>

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::relay::service {

// One pickup pass: while the active phone is attached over USB and some lease is wanted (not
// picked up; between full listings only those the phone reports "ready"), lists its outbox,
// reads each wanted chunk's manifest and hands the matching ones to their fetchers as `Staged`.
// A listing that fails or does not come within the USB bound drops the phone from the USB map
// until the next scan.
void pick_up_chunks(Relay& relay, std::stop_token stop);

}  // namespace nuvex::engine::relay::service
