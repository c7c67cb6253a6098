#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/commands/app_handle.hpp"
#include "app/commands/reply.hpp"
#include "nuvex-base/json/value.hpp"

// A page's call as every bridge carries it, `{cmd, args}`, and the JSON text a page receives for
// a reply. Shared by the web view's bridge and the test bridge, so both answer alike.
namespace nuvex::app::commands {

struct PageCall {
  std::string cmd;
  json::Value args;  // an object; anything else counts as {}
};

// Reads `{cmd, args}`: `cmd` must be text ("bad call: `cmd` must be a text"); a missing `args`
// is {}.
std::expected<PageCall, std::string> read_page_call(const json::Value& message);

// Starts the call for the window through the dispatcher. An unknown name is answered here with
// "Command NAME not found"; everything else by the command, exactly once.
void start_page_call(PageCall call, std::string window, std::shared_ptr<AppHandle> app, ReplyChannel reply);

// The JSON text of raw bytes for a page: {"$bytes":"<base64>"}.
std::string bytes_value_text(std::span<const std::uint8_t> bytes);

// The JSON text a value reply gives the page (raw bytes as above); none for an error reply.
std::optional<std::string> value_text(Reply reply);

}  // namespace nuvex::app::commands
