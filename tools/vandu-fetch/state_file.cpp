#include "tools/vandu-fetch/state_file.hpp"

#include <fstream>
#include <sstream>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::tools::fetch {

std::expected<std::optional<engine::records::ResumeState>, std::string> read_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (!std::filesystem::exists(path)) return std::optional<engine::records::ResumeState>();
    return std::unexpected("cannot read " + path.string());
  }
  std::stringstream text;
  text << in.rdbuf();
  auto tree = json::parse(text.str());
  if (!tree) return std::unexpected(path.string() + ": " + tree.error().message());
  auto state = engine::records::ResumeState::deserialize(*tree);
  if (!state) return std::unexpected(path.string() + ": " + state.error().message());
  return std::optional<engine::records::ResumeState>(std::move(*state));
}

std::expected<void, std::string> write_state(const std::filesystem::path& path,
                                             const engine::records::ResumeState& state) {
  auto tree = state.to_value();
  if (!tree) return std::unexpected(tree.error().message());
  const std::string text = json::to_pretty_text(*tree) + "\n";
  auto written = platform::write_file_atomic(path, text, 0600, {.skip_unchanged = true});
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace nuvex::tools::fetch
