/*
 * Checks that the client's total time-out ends an exchange whose single reads stay well inside the
 * read time-out.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-engine/http/client/http_client.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::http {
namespace {

using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;

class TotalTimeoutTest : public nuvex::testing::http_server::ScriptedServerTest {};

// A body that keeps coming, slowly, never trips the bound on each wait; the whole-exchange bound
// ends it all the same.
TEST_F(TotalTimeoutTest, BoundsTheWholeExchangeWhateverEachWaitDoes) {
  server().serve("/slow", Content::of(std::string(64 * 1024, 'x')));
  // 65536 bytes at 2048 a step make 32 steps, the 32 s named in the assertion below, against a
  // total bound of 300 ms.
  server().script("/slow", {Reply().trickle(2048)});
  ClientSettings settings;
  settings.read_timeout = std::chrono::seconds(30);
  settings.total_timeout = std::chrono::milliseconds(300);
  auto client = build_http_client(settings).value();
  HttpRequest request;
  request.url = server().url("/slow");
  auto response = client.send(request);
  // The bound may strike while waiting for the head or later in the body, so an error from send
  // and one from next_chunk land in the same variable.
  std::optional<ClientError> failure = response ? std::nullopt : std::optional<ClientError>(response.error());
  while (response && !failure) {
    auto chunk = response->next_chunk();
    if (!chunk) failure = chunk.error();
    // An empty chunk is the end of the body; leaving here with no failure recorded makes the
    // assertion below fail.
    if (chunk && !*chunk) break;
  }
  ASSERT_TRUE(failure.has_value()) << "the body of 32 s ended early";
  EXPECT_TRUE(failure->is_timeout()) << error_chain_text(*failure);
}

}  // namespace
}  // namespace nuvex::engine::http
