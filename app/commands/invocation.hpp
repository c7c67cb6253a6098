#pragma once

#include <memory>
#include <string>

#include "app/commands/app_handle.hpp"
#include "app/commands/reply.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::app::commands {

// One call of a command by a page, as a bridge hands it over: transport-neutral, so every bridge
// (the web view's, a test's, vandu-invoke's) calls dispatch_command with the same record.
struct Invocation {
  std::string name;             // compared byte for byte
  json::Value args;             // an object of camelCase keys; anything else counts as {}
  std::string window;           // the caller's window label
  std::shared_ptr<AppHandle> app;
  ReplyChannel reply;
};

}  // namespace nuvex::app::commands
