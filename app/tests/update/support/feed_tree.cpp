/*
 * Joins manifest text out of fixed JSON pieces and writes feed files for the update tests,
 * throwing when a write fails so that the test stops there.
 */
#include "support/feed_tree.hpp"

#include <stdexcept>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update::testing {

std::string manifest(const std::string& version, const std::string& file, const std::string& extra,
                     const std::string& url_prefix) {
  // The arguments go in unescaped: extra brings its own leading comma, and a JSON escape in file
  // reaches the parser as written.
  return R"({"version":")" + version + R"(","platforms":{"linux-x86_64":{"url":")" + url_prefix + file +
         R"(","signature":"c2ln"}})" + extra + "}";
}

void put(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(folder);
  if (auto written = nuvex::testing::fixtures::write_text_file(folder / name, text); !written) {
    throw std::runtime_error(written.error());
  }
}

}  // namespace nuvex::app::update::testing
