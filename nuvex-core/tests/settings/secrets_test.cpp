// The pages see a secret only as set or not, and a patch that sends it back as shown keeps it.
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/settings/secrets.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"

namespace nuvex::core::settings {
namespace {

TEST(Secrets, ShownAsSetOrNotAndKeptWhenSentBackAsShown) {
  Settings doc = Settings::defaults(test::fake_source());
  doc.proxy.password = "pw";
  doc.proxy.username = std::string(kSecretShown);  // not a secret: as it is
  Settings shown = shown_to_pages(doc);
  EXPECT_EQ(shown.proxy.password, kSecretShown);
  EXPECT_EQ(shown.hugging_face.token, "") << "an empty secret stays empty";
  EXPECT_EQ(shown.proxy.username, kSecretShown);

  const std::string dots(kSecretShown);
  struct Case {
    std::string patch, left;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"proxy":{"password":")" + dots + R"(","username":")" + dots + R"("}})", R"({"proxy":{"username":")" + dots + R"("}})"},
           {R"({"huggingFace":{"token":")" + dots + R"(","folder":"/m"}})", R"({"huggingFace":{"folder":"/m"}})"},
           {R"({"proxy":{"password":"new"},"huggingFace":{"token":""}})", R"({"huggingFace":{"token":""},"proxy":{"password":"new"}})"},
           {R"({"proxy":")" + dots + R"("})", R"({"proxy":")" + dots + R"("})"},
           {R"([1])", R"([1])"},
       }) {
    SCOPED_TRACE(c.patch);
    EXPECT_EQ(json::write_text(without_shown_secrets(*json::parse(c.patch))).value(), c.left);
  }
}

}  // namespace
}  // namespace nuvex::core::settings
