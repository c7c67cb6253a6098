/*
 * Checks how the native host finds the program to start: first the variable, then the path stored
 * in the "app-path" file, then a program beside the host. The table tests pass these sources in
 * directly, with real files in a temporary folder. The last test goes through an environment and
 * shows that the same order holds there.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/paths/app_path.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::paths {
namespace {

namespace fs = std::filesystem;

// In both optional fields "not set" and "empty" are different cases: no value leaves the variable
// or the file out, while an empty text is passed on as it is.
struct AppPathCase {
  const char* name;
  std::optional<std::string> variable;  // NUVEX_APP_PATH
  std::optional<std::string> app_path;  // content of "app-path"; "<app>" stands for an existing program
  const char* expected;                 // "<app>", "<beside>" ("vandu" beside the host) or a path
};
void PrintTo(const AppPathCase& c, std::ostream* os) { *os << c.name; }

class ChooseAppPath : public ::testing::TestWithParam<AppPathCase> {
 protected:
  void SetUp() override {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "data");
    fs::create_directories(root / "opt");
    // The file is empty and gets no execute permission, so the rows rest on its existence and not
    // on whether it could run.
    std::ofstream(root / "opt" / "Vandu.AppImage") << "";
  }

  std::string substitute(std::string text) const {
    const std::string app = (root / "opt" / "Vandu.AppImage").native();
    // Replaces every "<app>", five characters each, and searches again from the start; this ends
    // because the real path does not contain the mark itself. "<beside>" counts only as the whole
    // text.
    for (auto at = text.find("<app>"); at != std::string::npos; at = text.find("<app>")) text.replace(at, 5, app);
    if (text == "<beside>") return (root / "bin" / "vandu").native();
    return text;
  }

  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("app-path");
  fs::path root = dir.path();
};

TEST_P(ChooseAppPath, TakesTheVariableThenTheFileThenTheProgramBesideTheHost) {
  const auto& c = GetParam();
  if (c.app_path) std::ofstream(root / "data" / "app-path", std::ios::binary) << substitute(*c.app_path);
  // "bin/vandu" is never created, so the last choice is returned without a check that it exists.
  auto chosen = choose_app_path(c.variable, root / "data", root / "bin" / "vandu-native-host");
  EXPECT_EQ(chosen.native(), substitute(c.expected));
}

// Blanks and byte order marks around the path are dropped. A stored path must name an existing
// file or the next source is used, but a path from the variable is returned even when nothing is
// there. The byte \xFF cannot occur in UTF-8, so that content is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChooseAppPath,
    ::testing::Values(
        AppPathCase{"ByteOrderMarkPathAndLineBreak", std::nullopt, "\xEF\xBB\xBF<app>\n", "<app>"},
        AppPathCase{"BlanksAroundMarks", std::nullopt, " \t\xEF\xBB\xBF\xEF\xBB\xBF <app> \r\n", "<app>"},
        AppPathCase{"BlanksOnly", std::nullopt, "  \n\t\n", "<beside>"},
        AppPathCase{"MissingProgram", std::nullopt, "/nowhere/vandu\n", "<beside>"},
        AppPathCase{"NotUtf8", std::nullopt, "<app>\xFF", "<beside>"},
        AppPathCase{"NoFile", std::nullopt, std::nullopt, "<beside>"},
        AppPathCase{"VariableNamingAMissingFileIsReturned", "/nowhere/vandu", "<app>", "/nowhere/vandu"},
        AppPathCase{"EmptyVariableIsUnset", "", "<app>", "<app>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A host path without a folder part gives no folder to join to, so the name stands alone.
TEST(ChooseAppPath, NoDataFolderAndNoHostFolderGiveTheBareName) {
  EXPECT_EQ(choose_app_path(std::nullopt, std::nullopt, "vandu-native-host"), "vandu");
}

TEST(ResolveAppPath, ReadsTheVariableAndTheDataFolder) {
  auto dir = nuvex::testing::fixtures::TempDir::create("resolve-app");
  ASSERT_TRUE(dir.has_value());
  const fs::path data = dir->path();
  const fs::path program = data / "vandu-bin";
  std::ofstream(program) << "";
  std::ofstream(data / "app-path") << program.native() << "\n";
  platform::FakeEnvironment env;
  env.set("NUVEX_DATA_DIR", data.native());
  EXPECT_EQ(resolve_app_path(env, "/usr/lib/vandu/vandu-native-host"), program);
  // The "app-path" file is still in place, so the changed answer shows that the variable comes
  // first.
  env.set("NUVEX_APP_PATH", "/elsewhere/vandu");
  EXPECT_EQ(resolve_app_path(env, "/usr/lib/vandu/vandu-native-host"), "/elsewhere/vandu");
}

}  // namespace
}  // namespace nuvex::native_host::paths
