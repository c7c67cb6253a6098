#include <string>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

// The download list file: the Core builds its text, the command owns the file. Reading a list
// back waits for the Core's reader; until then `import_list` reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

// Written through a temporary sibling (0600) renamed over the path, so a failed write keeps an
// earlier export byte for byte and leaves no temporary file; a failure answers the system's text.
Handled<NoValue> export_list(CommandContext& c, const PathArgs& a) {
  auto text = c.core->export_list();
  if (!text) return std::unexpected(std::move(text.error().message));
  auto written = c.app.blocking_pool().run(
      [path = a.path, text = std::move(*text)] { return platform::write_file_atomic(path, text, 0600); });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(written->error().code.message());
  return NoValue{};
}

constexpr CommandDescriptor kCommands[] = {
    unavailable<PathArgs>("import_list"),
    command<&export_list>("export_list", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> list_commands() { return kCommands; }

}  // namespace nuvex::app::commands
