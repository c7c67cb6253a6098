/*
 * Reads the known-answer file and gives its members as text or bytes. Unreadable or mistyped data
 * throws, so a test stops there instead of comparing against nothing.
 */
#include "support/wire_vectors.hpp"

#include <filesystem>
#include <stdexcept>

#include "nuvex-base/json/parse.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::relay::test {

const json::Value& wire_vectors() {
  // Parsed on the first call and shared by later ones, so the returned reference stays valid
  // between tests. If the parse throws, the static stays unset and the next call tries again.
  static const json::Value vectors = [] {
    const auto path = std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "relay_phone" / "vectors.json";
    auto text = testing::fixtures::read_text_file(path);
    if (!text) throw std::runtime_error("cannot read " + path.string());
    auto parsed = json::parse(*text);
    if (!parsed) throw std::runtime_error("vectors.json is not JSON");
    return *parsed;
  }();
  return vectors;
}

std::string from_hex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("not lowercase hexadecimal");
  };
  std::string out;
  // The high digit comes first: "1f" gives 1 * 16 + 15 = 31.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return out;
}

std::string text_at(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (member == nullptr || member->as_string() == nullptr) throw std::runtime_error("vectors: no text " + std::string(key));
  return *member->as_string();
}

}  // namespace nuvex::engine::relay::test
