/*
 * Checks how two model folders are found: the download target from the settings, and the LM Studio
 * folder looked up under the user's profile. The first test only computes paths, while the second
 * changes a temporary folder step by step, so its checks depend on their order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "nuvex-core/hub/model_folders.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::hub {
namespace {

TEST(HubFolder, SettingTrimmedElseModelsInTheDownloadFolder) {
  struct Case {
    const char* folder;
    std::filesystem::path default_dir;
    std::filesystem::path expected;
  };
  // A folder of white space alone counts as unset, and a relative one stays relative instead of
  // being joined to default_dir. With both empty the result is the bare relative path "Models".
  const Case cases[] = {
      {"", "/home/u/Downloads", "/home/u/Downloads/Models"},
      {" \t\u3000 ", "/home/u/Downloads", "/home/u/Downloads/Models"},
      {"  /srv/models \n", "/home/u/Downloads", "/srv/models"},
      {" rel/models ", "/home/u/Downloads", "rel/models"},
      {"", "", "Models"},
  };
  for (const Case& c : cases) {
    settings::Settings s;
    s.hugging_face.folder = c.folder;
    s.downloads.default_dir = c.default_dir;
    EXPECT_EQ(hub_folder(s), c.expected) << "'" << c.folder << "' in " << c.default_dir;
  }
}

TEST(LmStudioModelsDir, FirstExistingFolderUnderTheProfile) {
  auto dir = testing::fixtures::TempDir::create("hub-lmstudio");
  ASSERT_TRUE(dir) << dir.error();
  const auto first = *dir / ".lmstudio/models";
  const auto second = *dir / ".cache/lm-studio/models";
  platform::FakeEnvironment env;
  env.set("HOME", dir->path().string());

  EXPECT_EQ(lm_studio_models_dir(env), std::nullopt) << "none";
  // A plain file takes the place of the first candidate, to show that existing is not enough: it
  // must be a folder.
  std::filesystem::create_directories(first.parent_path());
  ASSERT_TRUE(testing::fixtures::write_text_file(first, "a plain file"));
  EXPECT_EQ(lm_studio_models_dir(env), std::nullopt) << "a plain file named models";
  std::filesystem::create_directories(second);
  EXPECT_EQ(lm_studio_models_dir(env), second) << "only .cache";
  // The plain file has to go first, since a folder cannot be created at a path that a file
  // occupies.
  std::filesystem::remove(first);
  std::filesystem::create_directories(first);
  EXPECT_EQ(lm_studio_models_dir(env), first) << "both";

  platform::FakeEnvironment account_only;
  account_only.set_account_home(dir->path().string());
  EXPECT_EQ(lm_studio_models_dir(account_only), first) << "profile from the password database";
  EXPECT_EQ(lm_studio_models_dir(platform::FakeEnvironment()), std::nullopt) << "no profile folder";
}

}  // namespace
}  // namespace nuvex::core::hub
