#pragma once

#include <string_view>

// The fixed texts of the key schedule. The phone app uses the same five, so they are part of the
// protocol with it (testing/relay_phone/phone.mjs holds the phone's copy).
namespace nuvex::engine::relay::wire {

inline constexpr std::string_view kPairKeyLabel = "vandu-pair-v1";        // first part of the pair key's HKDF info
inline constexpr std::string_view kCodeLabel = "vandu-code-v1";           // first part of the comparison code's input
inline constexpr std::string_view kPairingIdLabel = "vandu-pairid-v1";    // first part of the pairing id's input
inline constexpr std::string_view kControlSaltLabel = "vandu-ctl-salt";   // the control key's HKDF salt
inline constexpr std::string_view kControlInfoLabel = "vandu-ctl-v1";     // the control key's HKDF info

static_assert(kPairKeyLabel.size() == 13 && kCodeLabel.size() == 13 && kPairingIdLabel.size() == 15 &&
              kControlSaltLabel.size() == 14 && kControlInfoLabel.size() == 12);

}  // namespace nuvex::engine::relay::wire
