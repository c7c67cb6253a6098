#include "app/commands/page_call.hpp"

#include "app/commands/dispatcher.hpp"
#include "nuvex-engine/records/base64.hpp"

namespace nuvex::app::commands {

std::expected<PageCall, std::string> read_page_call(const json::Value& message) {
  const json::Value* cmd = message.is_object() ? message.find("cmd") : nullptr;
  if (!cmd || !cmd->is_string()) return std::unexpected(std::string("bad call: `cmd` must be a text"));
  const json::Value* args = message.find("args");
  return PageCall{*cmd->as_string(), args && args->is_object() ? *args : json::Value(json::Object{})};
}

void start_page_call(PageCall call, std::string window, std::shared_ptr<AppHandle> app, ReplyChannel reply) {
  const CommandDescriptor* d = find_command(call.cmd);
  if (!d) {
    reply.settle(ErrorReply{not_found_text(call.cmd)});
    return;
  }
  dispatch_descriptor(*d, Invocation{std::move(call.cmd), std::move(call.args), std::move(window), std::move(app),
                                     std::move(reply)});
}

std::string bytes_value_text(std::span<const std::uint8_t> bytes) {
  return "{\"$bytes\":\"" + engine::records::encode_base64(bytes) + "\"}";
}

std::optional<std::string> value_text(Reply reply) {
  if (auto* json = std::get_if<JsonReply>(&reply)) return std::move(json->text);
  if (const auto* raw = std::get_if<BytesReply>(&reply)) return bytes_value_text(raw->bytes);
  return std::nullopt;
}

}  // namespace nuvex::app::commands
