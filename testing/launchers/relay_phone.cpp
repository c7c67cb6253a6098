#include "testing/launchers/relay_phone.hpp"

#include <stdexcept>

#include "testing/fixtures/temp_dir.hpp"

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/launchers/CMakeLists.txt"
#endif

namespace nuvex::testing::launchers {

namespace {

constexpr std::string_view kNode = "/usr/bin/node";

std::filesystem::path outbox_script() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "relay_phone" / "outbox.mjs";
}

}  // namespace

std::expected<std::unique_ptr<RelayPhone>, LaunchError> RelayPhone::start(const std::filesystem::path& device) {
  if (!find_binary(kNode)) return std::unexpected(LaunchError::missing(std::string(kNode)));
  auto launched = launch(kNode, 1,
                         [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
                             const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
                           return std::vector<std::string>{binary.string(), outbox_script().string(),
                                                           "--port", std::to_string(ports.at(0)),
                                                           "--root", device.string(),
                                                           "--faults", (dir / "faults.json").string()};
                         });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<RelayPhone>(new RelayPhone(std::move(*launched)));
}

std::string RelayPhone::url() const { return "http://127.0.0.1:" + std::to_string(port()); }

void RelayPhone::set_faults(std::string_view json) {
  // Written beside and renamed, so the server never reads half a file.
  const auto path = launched_.dir / "faults.json";
  const auto temporary = launched_.dir / "faults.json.new";
  auto written = fixtures::write_text_file(temporary, json);
  if (!written) throw std::runtime_error(written.error());
  std::filesystem::rename(temporary, path);
}

}  // namespace nuvex::testing::launchers
