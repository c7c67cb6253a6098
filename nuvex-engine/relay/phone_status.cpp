#include "nuvex-engine/relay/phone_status.hpp"

namespace nuvex::engine::relay {

const json::Value* fresh_status_in(const RelayState& state, Instant now, std::chrono::milliseconds fresh) {
  if (!state.active_phone || !state.active_phone->status) return nullptr;
  const PhoneStatus& status = *state.active_phone->status;
  if (status.received > now || now - status.received < fresh) return &status.report;
  return nullptr;
}

std::optional<json::Value> fresh_phone_status(const RelayState& state, Instant now, std::chrono::milliseconds fresh) {
  const json::Value* status = fresh_status_in(state, now, fresh);
  return status != nullptr ? std::optional<json::Value>(*status) : std::nullopt;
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

std::optional<double> status_number(const json::Value& status, std::string_view key) {
  const json::Value* value = status.find(key);
  if (value == nullptr) return std::nullopt;
  if (const auto* u = value->as_u64()) return static_cast<double>(*u);
  if (const auto* i = value->as_i64()) return static_cast<double>(*i);
  if (const auto* f = value->as_f64()) return *f;
  return std::nullopt;
}

}  // namespace nuvex::engine::relay
