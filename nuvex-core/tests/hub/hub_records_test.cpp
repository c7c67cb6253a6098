/*
 * Pins the JSON form of the hub records by comparing written text with exact strings, so a renamed
 * key or a changed member order fails here.
 */
#include <gtest/gtest.h>

#include <optional>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/hub/hub_token.hpp"
#include "nuvex-core/hub/repo_file.hpp"
#include "nuvex-core/hub/suggestion.hpp"

namespace nuvex::core::hub {
namespace {

TEST(HubRecords, WireForms) {
  auto file = json::read_text<RepoFile>(R"({"path":"a/b.gguf","size":3})");
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->sha256, std::nullopt);
  // An absent optional is written as null rather than left out, although reading accepts the
  // missing key.
  EXPECT_EQ(json::write_text(*file).value(), R"({"path":"a/b.gguf","size":3,"sha256":null})");
  EXPECT_EQ(json::write_text(TokenSource::login).value(), R"("login")");
  EXPECT_EQ(json::write_text(std::optional<TokenSource>()).value(), "null");
  // The kind is read from an object whose key names it, while TokenSource above is written as a
  // bare string.
  EXPECT_EQ(json::read_text<RepoKind>(R"({"dataset":null})").value(), RepoKind::dataset);
  EXPECT_EQ(json::write_text(Suggestion{{{"Q4_K_M", {"m.gguf"}, 4}}, "Q4_K_M", {}, {"m.gguf"}}).value(),
            R"({"variants":[{"label":"Q4_K_M","files":["m.gguf"],"size":4}],"variant":"Q4_K_M","extras":[],"files":["m.gguf"]})");
}

}  // namespace
}  // namespace nuvex::core::hub
