#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "nuvex-core/hub/file_address.hpp"

namespace nuvex::core::hub {
namespace {

TEST(HubResolveUrl, EncodesTheRevisionAndEachPathPart) {
  EXPECT_EQ(hub_resolve_url("https://hub.example/", RepoKind::dataset, "org/data", "refs/pr/1", "dir/a b.gguf"),
            "https://hub.example/datasets/org/data/resolve/refs%2Fpr%2F1/dir/a%20b.gguf");
  EXPECT_EQ(hub_resolve_url("https://huggingface.co", RepoKind::model, "org/m", "abc123", "q?#%{x}`<\"é\x7f.gguf"),
            "https://huggingface.co/org/m/resolve/abc123/q%3F%23%25%7Bx%7D%60%3C%22%C3%A9%7F.gguf");
  EXPECT_EQ(hub_resolve_url("http://127.0.0.1:81//", RepoKind::model, "o/m", "main", "a^b"),
            "http://127.0.0.1:81/o/m/resolve/main/a^b");
}

struct PathCase {
  const char* path;
  std::optional<std::filesystem::path> expected;  // under the base "base"
};

TEST(SafeRelativePath, StaysUnderTheBaseOrGivesNothing) {
  const std::filesystem::path base = "base";
  const PathCase cases[] = {
      {"a/b/c.gguf", base / "a" / "b" / "c.gguf"},
      {"a/../c.gguf", std::nullopt},
      {"..", std::nullopt},
      {"a/./c", std::nullopt},
      {"a//c.gguf", std::nullopt},
      {"/a/c.gguf", std::nullopt},
      {"a/c.gguf/", std::nullopt},
      {"", std::nullopt},
      {"a/c:d.gguf", std::nullopt},
      {"a\\c.gguf", std::nullopt},
      {"a/c<d>|e?.gguf", base / "a" / "c_d__e_.gguf"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(safe_relative_path(base, c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace nuvex::core::hub
