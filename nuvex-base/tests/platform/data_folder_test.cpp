/*
 * Checks which folder the program picks for its data. Each DataDirCase fills a FakeEnvironment and
 * may place portable.txt in a temporary program folder, then compares the answer of app_data_dir
 * with the expected path. The remaining tests cover an unknown program folder, the real
 * program_dir and the log folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nuvex-base/platform/data_folder.hpp"

namespace nuvex::platform {
namespace {

// In the optional fields no value means the variable is not set at all, which is a different case
// from one set to an empty string.
struct DataDirCase {
  const char* name;
  std::optional<std::string> data_dir_variable;  // NUVEX_DATA_DIR; none: unset
  bool portable;                                 // portable.txt beside the program
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  const char* expected;  // "<program>" stands for the program's folder
};
// GoogleTest finds this by argument type and prints the case name in failures; without it the
// struct would appear as raw bytes.
void PrintTo(const DataDirCase& c, std::ostream* os) { *os << c.name; }

class AppDataDir : public ::testing::TestWithParam<DataDirCase> {
 protected:
  void SetUp() override {
    program = std::filesystem::temp_directory_path() / ("vandu-data-folder-" + std::to_string(::getpid()));
    std::filesystem::remove_all(program);
    std::filesystem::create_directories(program);
  }
  void TearDown() override { std::filesystem::remove_all(program); }

  std::filesystem::path program;
};

TEST_P(AppDataDir, FollowsTheVariableThenPortableThenXdg) {
  const auto& c = GetParam();
  // Starts without variables, so those of the machine running the test have no influence.
  FakeEnvironment env;
  if (c.data_dir_variable) env.set("NUVEX_DATA_DIR", *c.data_dir_variable);
  if (c.xdg_data_home) env.set("XDG_DATA_HOME", *c.xdg_data_home);
  if (c.home) env.set("HOME", *c.home);
  if (c.portable) std::ofstream(program / "portable.txt") << "";
  std::string expected = c.expected;
  // The marker is nine characters long, so substr(9) keeps the rest: "<program>/data" becomes the
  // temporary folder followed by "/data".
  if (expected.starts_with("<program>")) expected = program.native() + expected.substr(9);
  // Compares the native strings, so separators must match too and "relative/dir/" has to keep its
  // last slash.
  EXPECT_EQ(app_data_dir(env, program).native(), expected);
  EXPECT_FALSE(std::filesystem::exists(program / "data")) << "nothing is created";
}

// The rows set a stronger source against weaker ones. In PortableWinsOverXdg, for example, both
// portable.txt and XDG_DATA_HOME are present and the folder beside the program is chosen. Without
// HOME the result falls back to a relative path.
const DataDirCase kDataDirCases[] = {
    {"VariableWinsOverPortable", "/srv/vandu", true, "/srv/xdg", "/home/ann", "/srv/vandu"},
    {"VariableKeptUnchanged", "relative/dir/", false, std::nullopt, "/home/ann", "relative/dir/"},
    {"EmptyVariableCountsAsUnset", "", true, std::nullopt, "/home/ann", "<program>/data"},
    {"PortableWinsOverXdg", std::nullopt, true, "/srv/xdg", "/home/ann", "<program>/data"},
    {"XdgDataHome", std::nullopt, false, "/srv/xdg", "/home/ann", "/srv/xdg/Vandu"},
    {"NoXdgDataHome", std::nullopt, false, std::nullopt, "/home/ann", "/home/ann/.local/share/Vandu"},
    {"NoHomeAtAll", std::nullopt, false, std::nullopt, std::nullopt, "./Vandu"},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, AppDataDir, ::testing::ValuesIn(kDataDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a program folder there is nowhere to look for portable.txt, so the choice passes on to
// the home folder.
TEST(AppDataDir, UnknownProgramFolderSkipsThePortableRule) {
  FakeEnvironment env;
  env.set("HOME", "/home/ann");
  EXPECT_EQ(app_data_dir(env, std::nullopt), "/home/ann/.local/share/Vandu");
}

TEST(AppDataDir, ProgramFolderIsWhereThisTestRuns) {
  auto dir = program_dir();
  ASSERT_TRUE(dir);
  EXPECT_TRUE(std::filesystem::is_directory(*dir));
  EXPECT_TRUE(dir->is_absolute());
}

TEST(AppLogDir, IsLogsInTheDataFolder) { EXPECT_EQ(app_log_dir("/srv/vandu"), "/srv/vandu/logs"); }

}  // namespace
}  // namespace nuvex::platform
