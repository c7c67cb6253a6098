#include "app/integration/extension_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::integration {
namespace {

namespace fs = std::filesystem;

TEST(ExtensionDir, IsTheShippedFolderBesideTheProgramsFolder) {
  auto dir = *nuvex::testing::fixtures::TempDir::create("extension-dir");
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "share" / "vandu" / "extension");
  auto program = dir / "bin" / "vandu";

  EXPECT_EQ(locate_extension_dir(program), dir / "share" / "vandu" / "extension");
  EXPECT_EQ(extension_folder_for(true, program), (dir / "share/vandu/extension/firefox").native());
  EXPECT_EQ(extension_folder_for(false, program), (dir / "share/vandu/extension/chromium").native());
}

TEST(ExtensionDir, InstalledPagesAreTheResourceFoldersPagesWithAnIndex) {
  auto dir = *nuvex::testing::fixtures::TempDir::create("installed-pages");
  fs::create_directories(dir / "bin");
  auto program = dir / "bin" / "vandu";
  EXPECT_EQ(installed_pages_dir(program), std::nullopt) << "no resource folder";
  fs::create_directories(dir / "share" / "vandu" / "pages");
  EXPECT_EQ(installed_pages_dir(program), std::nullopt) << "a pages folder without index.html";
  { std::ofstream(dir / "share" / "vandu" / "pages" / "index.html") << "<!doctype html>"; }
  EXPECT_EQ(installed_pages_dir(program), dir / "share" / "vandu" / "pages");
  EXPECT_EQ(installed_pages_dir(std::nullopt), std::nullopt);
}

TEST(ExtensionDir, FallsBackToTheRepositorysBuildOrNothing) {
  auto dir = *nuvex::testing::fixtures::TempDir::create("extension-dev");
  auto development = fs::path(VANDU_SOURCE_DIR) / "extension" / "build";
  std::error_code ec;
  auto expected = fs::exists(development, ec) ? std::optional(fs::canonical(development)) : std::nullopt;
  EXPECT_EQ(locate_extension_dir(dir / "bin" / "vandu"), expected);
  EXPECT_EQ(locate_extension_dir(std::nullopt), std::nullopt) << "no program, no resource folder";
}

}  // namespace
}  // namespace nuvex::app::integration
