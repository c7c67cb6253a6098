// The stored row: secrets protected with the per-user key file on a copy before the compact text
// is made, turned back after reading, never in clear in the database file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::settings {
namespace {

using nuvex::testing::fixtures::TempDir;
using test::fake_source;

constexpr std::string_view kPassword = "proxy-pw-7f3a9c";
constexpr std::string_view kToken = "hf_tokenQ8zW2kLm";

class StoredText : public ::testing::Test {
 protected:
  StoredText()
      : dir(TempDir::create("settings-stored").value()),
        protection(platform::KeyFileProtection::open(dir / "key").value()),
        doc(Settings::defaults(fake_source())) {
    doc.proxy.password = std::string(kPassword);
    doc.hugging_face.token = std::string(kToken);
    doc.proxy.username = "user";
  }
  TempDir dir;
  platform::KeyFileProtection protection;
  Settings doc;
};

TEST_F(StoredText, SecretsAreProtectedAndComeBack) {
  auto stored = to_stored_text(doc, protection);
  ASSERT_TRUE(stored.has_value()) << stored.error().message();
  EXPECT_EQ(stored->find(kPassword), std::string::npos);
  EXPECT_EQ(stored->find(kToken), std::string::npos);
  EXPECT_NE(stored->find(R"("username":"user","password":"vandu-protected:1:)"), std::string::npos) << *stored;
  EXPECT_NE(stored->find(R"("token":"vandu-protected:1:)"), std::string::npos) << *stored;
  EXPECT_EQ(doc.proxy.password, kPassword) << "the caller's document is left alone";

  auto back = from_stored_text(*stored, protection, fake_source());
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, doc);
}

// The row as the store keeps it: neither secret anywhere in the database file or its log, and
// the document comes back whole through the store.
TEST_F(StoredText, DatabaseFileHoldsNeitherSecret) {
  auto db_path = dir / "nuvex.db";
  auto sealer = std::make_shared<platform::KeyFileProtection>(protection);
  auto store = store::Store::open(db_path, sealer);
  ASSERT_TRUE(store.has_value()) << store.error().message();
  ASSERT_TRUE(store->put_setting("settings", to_stored_text(doc, protection).value()).has_value());

  auto row = store->get_setting("settings");
  ASSERT_TRUE(row.has_value() && row->has_value());
  EXPECT_EQ(from_stored_text(**row, protection, fake_source()).value(), doc);

  std::string bytes;
  for (const char* suffix : {"", "-wal"}) {
    auto file = db_path;
    file += suffix;
    if (std::filesystem::exists(file)) bytes += nuvex::testing::fixtures::read_text_file(file).value();
  }
  EXPECT_NE(bytes.find("vandu-protected:1:"), std::string::npos) << "the row is in the files";
  EXPECT_EQ(bytes.find(kPassword), std::string::npos);
  EXPECT_EQ(bytes.find(kToken), std::string::npos);
}

TEST_F(StoredText, EmptySecretsStayEmptyStrings) {
  doc.proxy.password.clear();
  doc.hugging_face.token.clear();
  auto stored = to_stored_text(doc, protection).value();
  EXPECT_EQ(stored, doc.serialize_compact().value());
  EXPECT_EQ(from_stored_text(stored, protection, fake_source()).value(), doc);
}

TEST_F(StoredText, PlainSecretsOfAnOlderRowReadUnchanged) {
  auto plain = doc.serialize_compact().value();
  EXPECT_EQ(from_stored_text(plain, protection, fake_source()).value(), doc);
}

TEST_F(StoredText, SecretsUnderAnotherKeyReadEmptyAndTheRestReads) {
  auto other = platform::KeyFileProtection::open(dir / "other-key").value();
  auto stored = to_stored_text(doc, other).value();
  log::CapturedLog captured;
  auto back = from_stored_text(stored, protection, fake_source());
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->proxy.password, "");
  EXPECT_EQ(back->hugging_face.token, "");
  EXPECT_EQ(back->proxy.username, "user");
  EXPECT_TRUE(captured.contains("proxy.password"));
  EXPECT_TRUE(captured.contains("huggingFace.token"));
}

TEST_F(StoredText, UnreadableRowIsAReadError) {
  auto back = from_stored_text(R"({"general":null})", protection, fake_source());
  ASSERT_FALSE(back.has_value());
  EXPECT_EQ(back.error().reason, "invalid type: null, expected struct General");
}

// One value of the row that does not read takes its default; every other value keeps its own,
// the secrets included.
TEST_F(StoredText, AWrongTypedValueDefaultsAloneWhenAskedFieldByField) {
  auto sealed = protection.protect(kPassword);
  ASSERT_TRUE(sealed.has_value());
  const std::string secret = R"("proxy":{"username":"user","password":")" + *sealed + R"("})";
  struct Case {
    std::string why, row;
    std::vector<std::string> defaulted;
  };
  const std::vector<Case> cases = {
      {"a text where a boolean belongs", R"({"general":{"closeToTray":"yes","startMinimized":true},)" + secret + "}",
       {"general.closeToTray"}},
      {"a number out of its width", R"({"general":{"startMinimized":true},"downloads":{"maxConnections":300},)" + secret + "}",
       {"downloads.maxConnections"}},
      {"a section that is no object", R"({"general":{"startMinimized":true},"sounds":"loud",)" + secret + "}", {"sounds"}},
      {"two wrong values", R"({"general":{"startMinimized":true,"pulse":1},"appearance":null,)" + secret + "}",
       {"appearance", "general.pulse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(from_stored_text(c.row, protection, fake_source()).has_value());
    std::vector<std::string> defaulted;
    auto back = from_stored_text(c.row, protection, fake_source(), &defaulted);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(defaulted, c.defaulted);
    EXPECT_TRUE(back->general.start_minimized);
    EXPECT_EQ(back->proxy.password, kPassword);
    EXPECT_EQ(back->proxy.username, "user");
    Settings defaults = Settings::defaults(fake_source());
    EXPECT_EQ(back->general.close_to_tray, defaults.general.close_to_tray);
    EXPECT_EQ(back->sounds, defaults.sounds);
  }
  std::vector<std::string> defaulted;
  EXPECT_FALSE(from_stored_text(R"({"general":)", protection, fake_source(), &defaulted).has_value());
  EXPECT_FALSE(from_stored_text(R"([1,2])", protection, fake_source(), &defaulted).has_value());
  EXPECT_TRUE(defaulted.empty());
}

class FailingProtection final : public platform::DataProtection {
 public:
  std::expected<std::string, std::string> protect(std::string_view) const override {
    return std::unexpected("no key");
  }
  std::string unprotect(std::string_view text) const override { return std::string(text); }
};

TEST_F(StoredText, ProtectionFailureStoresNothing) {
  auto stored = to_stored_text(doc, FailingProtection{});
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().reason, "cannot protect proxy.password: no key");
}

}  // namespace
}  // namespace nuvex::core::settings
