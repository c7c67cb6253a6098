/*
 * Opens a sealed status from the active phone and, once its sequence number proves newer than the
 * last, stores it and passes it on to the downloads.
 */
#include "nuvex-engine/relay/wire/detail/phone_status_message.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/download_status.hpp"
#include "nuvex-engine/relay/wire/sealed_message.hpp"

namespace nuvex::engine::relay::wire::detail {

bool accept_phone_status(RelayState& state, std::string_view own_id, std::string_view from, std::string_view sealed,
                         Instant now) {
  if (!state.active_phone || state.active_phone->device_id != from) return false;
  ActivePhone& phone = *state.active_phone;
  const auto plaintext = open_sealed(phone.control_key.view(), status_associated_data(from, own_id), sealed);
  if (!plaintext) return false;
  auto report = json::parse(plaintext->view());
  if (!report || !report->is_object()) return false;
  const json::Value* seq = report->find("seq");
  const std::uint64_t* number = seq != nullptr ? seq->as_u64() : nullptr;
  // Equal numbers are refused too: after 7, another 7 or a 6 fails and 8 passes. The mark moves
  // only after the seal has opened and the number has passed.
  if (number == nullptr || *number <= phone.highest_status_seq) return false;
  phone.highest_status_seq = *number;
  phone.status = PhoneStatus{*report, now};
  relay_download_status(state, *report, now);
  return true;
}

}  // namespace nuvex::engine::relay::wire::detail
