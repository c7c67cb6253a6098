#include <cstdint>
#include <string>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/commands/families/text_file.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

// The download list file: the Core builds and reads its text, the commands own the file.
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

// The file read on the blocking pool (the system's text, or "not valid UTF-8"), then its downloads
// added, unstarted; the number of entries read.
Handled<std::uint64_t> import_list(CommandContext& c, const PathArgs& a) {
  auto text = c.app.blocking_pool().run([path = a.path] { return read_text_file(path); });
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::unexpected(std::move(text->error()));
  auto added = c.core->import_list(**text);
  if (!added) return std::unexpected(std::move(added.error()));
  return static_cast<std::uint64_t>(*added);
}

constexpr CommandDescriptor kListCommands[] = {
    command<&import_list>("import_list", Runs::async),
    command<&export_list>("export_list", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> list_commands() { return kListCommands; }

}  // namespace nuvex::app::commands
