#pragma once

#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/relay/wire/key_agreement.hpp"
#include "nuvex-engine/relay/wire/secret_bytes.hpp"

namespace nuvex::engine::relay::wire {

// The pairing offered to one phone, from "pair_req" until it completes or is dropped.
struct PendingPairing {
  // Made for this pairing; taken by the first accepted "pair_resp".
  std::optional<EphemeralKey> private_key;
  std::string computer_public_key;  // 91 bytes, as sent in "pair_req"
  std::string phone_id;
  std::string phone_name = "Android phone";
  concurrency::Clock::time_point started{};
  std::string computer_nonce;  // 32 bytes
  std::optional<SecretBytes> pair_key;
  std::optional<std::string> comparison_code;  // six digits, set with the pair key
  std::optional<std::string> phone_pairing_id;
  bool approved_here = false;
};

}  // namespace nuvex::engine::relay::wire
