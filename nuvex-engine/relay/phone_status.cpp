#include "nuvex-engine/relay/phone_status.hpp"

namespace nuvex::engine::relay {

std::optional<json::Value> fresh_phone_status(const RelayState& state, Instant now, std::chrono::milliseconds fresh) {
  if (!state.active_phone || !state.active_phone->status) return std::nullopt;
  const PhoneStatus& status = *state.active_phone->status;
  if (status.received > now || now - status.received < fresh) return status.report;
  return std::nullopt;
}

std::string phone_independence(const RelayState& state) {
  if (!state.active_phone || !state.active_phone->status) return "unknown";
  const json::Value* network = state.active_phone->status->report.find("network");
  if (network == nullptr || !network->is_object()) return "unknown";
  const json::Value* independence = network->find("independence");
  if (independence == nullptr || !independence->is_string()) return "unknown";
  return *independence->as_string();
}

bool status_ready(const json::Value& status) {
  const json::Value* ready = status.find("ready");
  return ready != nullptr && ready->as_bool() != nullptr && *ready->as_bool();
}

}  // namespace nuvex::engine::relay
