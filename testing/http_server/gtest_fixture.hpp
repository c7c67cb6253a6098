#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testing/http_server/scripted_server.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::http_server {

// A GoogleTest fixture with a running scripted server. Override `scenario()` to script it before
// the test body runs, or script `server()` in the body. Use ScriptedHttpsServerTest for HTTPS.
//
//   class ResumeTest : public nuvex::testing::http_server::ScriptedServerTest {
//     Scenario scenario() override { return {{"/f", {Reply().cut_after(10)}}}; }
//   };
class ScriptedServerTest : public ::testing::Test {
 protected:
  virtual bool use_tls() const { return false; }
  virtual Scenario scenario() { return {}; }

  void SetUp() override {
    ServerOptions options;
    if (use_tls()) {
      auto ca = tls::TestCa::shared();
      ASSERT_TRUE(ca.has_value()) << ca.error();
      options.tls = *ca;
    }
    auto started = ScriptedServer::start(options);
    ASSERT_TRUE(started.has_value()) << started.error();
    server_ = std::move(*started);
    server_->play(scenario());
  }

  void TearDown() override { server_.reset(); }

  ScriptedServer& server() { return *server_; }

 private:
  std::unique_ptr<ScriptedServer> server_;
};

class ScriptedHttpsServerTest : public ScriptedServerTest {
 protected:
  bool use_tls() const override { return true; }
  // The file a client trusts to reach this server.
  std::string ca_file() const { return (*tls::TestCa::shared())->ca_cert_path().string(); }
};

}  // namespace nuvex::testing::http_server
