#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::testing::tls {

// A certificate authority made at test time (EC P-256, valid for a day) and one server
// certificate it signed for "localhost", 127.0.0.1 and ::1. The PEM files live in the CA's own
// temporary folder, removed with it: point clients at `ca_cert_path()` to trust the servers.
class TestCa {
 public:
  static std::expected<TestCa, std::string> create();

  // One CA for the whole test process, made on first use.
  static std::expected<const TestCa*, std::string> shared();

  const std::filesystem::path& ca_cert_path() const { return ca_cert_; }
  const std::filesystem::path& server_cert_path() const { return server_cert_; }
  const std::filesystem::path& server_key_path() const { return server_key_; }

 private:
  explicit TestCa(fixtures::TempDir dir);

  fixtures::TempDir dir_;
  std::filesystem::path ca_cert_;
  std::filesystem::path server_cert_;
  std::filesystem::path server_key_;
};

}  // namespace nuvex::testing::tls
