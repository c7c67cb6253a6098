#include "nuvex-native-host/protocol/request.hpp"

#include "nuvex-native-host/protocol/error_code.hpp"

namespace nuvex::native_host::protocol {

std::expected<Request, RequestFault> validate_request(const json::Value& message) {
  if (!message.is_object()) return std::unexpected(RequestFault{nullptr, std::string(kNotAnObjectMessage)});
  const json::Value* id = message.find("id");
  if (!id) return std::unexpected(RequestFault{nullptr, std::string(kMissingIdMessage)});
  if (!id->is_string() && !id->is_number()) return std::unexpected(RequestFault{*id, std::string(kMissingIdMessage)});
  const json::Value* type = message.find("type");
  const std::string* name = type ? type->as_string() : nullptr;
  if (!name || name->empty()) return std::unexpected(RequestFault{*id, std::string(kMissingTypeMessage)});
  return Request{*id, *name};
}

}  // namespace nuvex::native_host::protocol
