#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update::testing {

// A minisign key pair made by the minisign program for one test (no password), and signatures
// made with it. Keys and signatures come as the base64 of their files' text, as the program and
// the manifests carry them.
class MinisignKeys {
 public:
  // None when the minisign program is missing (the test then skips).
  static std::optional<MinisignKeys> make();

  const std::string& public_key() const { return public_key_; }
  // A signature of `file`: prehashed with minisign's default trusted comment, or with `comment`,
  // or a legacy one.
  std::string sign(const std::filesystem::path& file, const std::optional<std::string>& comment = std::nullopt,
                   bool legacy = false) const;
  // The signature file's text itself (not base64).
  std::string sign_text(const std::filesystem::path& file, const std::optional<std::string>& comment = std::nullopt,
                        bool legacy = false) const;

 private:
  explicit MinisignKeys(nuvex::testing::fixtures::TempDir dir) : dir_(std::move(dir)) {}
  nuvex::testing::fixtures::TempDir dir_;
  std::string public_key_;
};

std::string base64_of(std::string_view bytes);

}  // namespace nuvex::app::update::testing
