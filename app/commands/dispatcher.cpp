#include "app/commands/dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/commands/families/families.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::commands {

namespace {

constexpr std::string_view kPanicTarget = "VANDU";
// The shortest and the longest name of the table; any other length is unknown at once.
constexpr std::size_t kShortestName = 6;
constexpr std::size_t kLongestName = 26;

constexpr std::string_view kPluginPrefix = "plugin:";

std::vector<const CommandDescriptor*> build_table(const std::vector<std::span<const CommandDescriptor>>& families) {
  std::vector<const CommandDescriptor*> table;
  for (std::span<const CommandDescriptor> family : families) {
    for (const CommandDescriptor& d : family) table.push_back(&d);
  }
  std::sort(table.begin(), table.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
  return table;
}

// Runs the command and settles its call, whatever the body does.
void run_guarded(const CommandDescriptor& d, Invocation& invocation) noexcept {
  Reply reply = ErrorReply{};
  try {
    reply = d.run(d, invocation);
  } catch (const std::exception& e) {
    log::error(kPanicTarget, std::string("panic: ") + e.what(), {{"command", d.name}});
    reply = ErrorReply{e.what()};
  } catch (...) {
    log::error(kPanicTarget, "panic: an exception of unknown type", {{"command", d.name}});
    reply = ErrorReply{"an exception of unknown type"};
  }
  try {
    invocation.reply.settle(std::move(reply));
  } catch (const std::exception& e) {
    log::error(kPanicTarget, std::string("panic: the reply could not be delivered: ") + e.what(), {{"command", d.name}});
  } catch (...) {
    log::error(kPanicTarget, "panic: the reply could not be delivered", {{"command", d.name}});
  }
}

}  // namespace

std::span<const CommandDescriptor* const> command_table() {
  static const std::vector<const CommandDescriptor*> table = build_table(command_families());
  return table;
}

std::span<const CommandDescriptor* const> plugin_table() {
  static const std::vector<const CommandDescriptor*> table = build_table(plugin_families());
  return table;
}

const CommandDescriptor* find_command(std::string_view name) {
  bool plugin = name.starts_with(kPluginPrefix);
  if (!plugin && (name.size() < kShortestName || name.size() > kLongestName)) return nullptr;
  auto table = plugin ? plugin_table() : command_table();
  auto it = std::lower_bound(table.begin(), table.end(), name, [](const auto* d, std::string_view n) { return d->name < n; });
  return it != table.end() && (*it)->name == name ? *it : nullptr;
}

std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

bool dispatch_command(Invocation invocation) {
  const CommandDescriptor* d = find_command(invocation.name);
  if (!d) return false;
  return dispatch_descriptor(*d, std::move(invocation));
}

bool dispatch_descriptor(const CommandDescriptor& descriptor, Invocation invocation) {
  const CommandDescriptor* d = &descriptor;
  std::shared_ptr<AppHandle> app = invocation.app;
  if (!app) {
    invocation.reply.settle(ErrorReply{detail::state_not_managed("app", d->name)});
    return true;
  }
  if (d->runs == Runs::sync) {
    run_guarded(*d, invocation);
    return true;
  }
  auto task = std::make_shared<Invocation>(std::move(invocation));
  auto started = app->command_pool().submit([d, task] { run_guarded(*d, *task); });
  if (!started) task->reply.settle(ErrorReply{started.error()});
  return true;
}

}  // namespace nuvex::app::commands
