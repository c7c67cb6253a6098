/*
 * Keeps a paused download's resume state in a JSON file, with the connection count added beside
 * the engine's own fields. Reading has three outcomes: no file gives an empty optional, an
 * unreadable or malformed file gives an error text, and anything else gives the saved run.
 */
#include "tools/vandu-fetch/state_file.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::tools::fetch {

namespace {
// Shares the top level object with the engine's record, so it must not match a field name there.
constexpr std::string_view kConnectionsKey = "connections";
}  // namespace

std::expected<std::optional<SavedRun>, std::string> read_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file is a normal case; one that exists but cannot be opened is an error.
    if (!std::filesystem::exists(path)) return std::optional<SavedRun>();
    return std::unexpected(fmt::format("cannot read the state file {}: {}", path.string(), std::strerror(errno)));
  }
  std::stringstream text;
  text << in.rdbuf();
  auto tree = json::parse(text.str());
  if (!tree) return std::unexpected(path.string() + ": " + tree.error().message());
  auto state = engine::records::ResumeState::deserialize(*tree);
  if (!state) return std::unexpected(path.string() + ": " + state.error().message());
  SavedRun run{std::move(*state), std::nullopt};
  // A count that is no whole number or lies outside 1 to 255 is ignored without failing the read:
  // 0 or 300 leaves `connections` unset.
  if (const json::Value* n = tree->find(kConnectionsKey); n && n->as_u64() && *n->as_u64() > 0 && *n->as_u64() <= 255) {
    run.connections = static_cast<std::uint32_t>(*n->as_u64());
  }
  return std::optional<SavedRun>(std::move(run));
}

std::expected<void, std::string> write_state(const std::filesystem::path& path,
                                             const engine::records::ResumeState& state,
                                             std::optional<std::uint32_t> connections) {
  auto tree = state.to_value();
  if (!tree) return std::unexpected(tree.error().message());
  if (connections && tree->as_object()) (*tree->as_object())[std::string(kConnectionsKey)] = json::Value(*connections);
  const std::string text = json::to_pretty_text(*tree) + "\n";
  // The atomic write keeps an interrupted save from leaving half a file. Mode 0600 lets only the
  // owner read it.
  auto written = platform::write_file_atomic(path, text, 0600, {.skip_unchanged = true});
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace nuvex::tools::fetch
