#include <gtest/gtest.h>

#include "nuvex-engine/relay/fetcher/staging_folder.hpp"

namespace nuvex::engine::relay::fetcher {
namespace {

TEST(StagingFolder, IsTheRuntimeFolderWhenAbsoluteElseTheDataFolders) {
  struct Case {
    std::optional<std::string> runtime;
    const char* folder;
  };
  for (const Case& c : {Case{"/run/user/1000", "/run/user/1000/vandu-relay"}, Case{"run/user", "/data/relay-staging"},
                        Case{"", "/data/relay-staging"}, Case{std::nullopt, "/data/relay-staging"}}) {
    platform::FakeEnvironment env;
    if (c.runtime) env.set("XDG_RUNTIME_DIR", *c.runtime);
    EXPECT_EQ(relay_staging_folder(env, "/data"), std::filesystem::path(c.folder)) << c.runtime.value_or("(unset)");
  }
}

TEST(StagingFolder, StagedNamesStayInsideTheFolder) {
  EXPECT_EQ(staged_file_name("3f2a-9c.1", 17), "3f2a-9c.1_17.chunk");
  EXPECT_EQ(staged_file_name("../../etc/passwd", 5), ".._.._etc_passwd_5.chunk");
  EXPECT_EQ(staged_file_name("a b\\c", 0), "a_b_c_0.chunk");
}

}  // namespace
}  // namespace nuvex::engine::relay::fetcher
