#include "tools/vandu-fetch/state_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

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
  const auto temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot write " + temp + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string err = std::strerror(errno);
      ::close(fd);
      return std::unexpected("cannot write " + temp + ": " + err);
    }
    done += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) return std::unexpected("cannot rename " + temp + ": " + ec.message());
  return {};
}

}  // namespace nuvex::tools::fetch
