/*
 * Checks the chain from a file name to the folder it is saved in: reading the extension, testing
 * it against a fixed list, choosing a category and deriving that category's folder. Most checks
 * are tables of cases run through parameterized fixtures, with plain tests for what does not fit a
 * table. The built-in categories serve as input to several of them, so a change to that table can
 * fail tests here as well.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-core/manager/placement/builtin_categories.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-core/manager/placement/extension.hpp"

namespace nuvex::core::manager::placement {
namespace {

struct ExtensionCase {
  const char* path;
  std::optional<std::string> extension;
};
// GoogleTest finds this overload by the argument's type and prints the path in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class LowercaseExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(LowercaseExtension, ReadsTheLastComponent) {
  EXPECT_EQ(lowercase_extension(GetParam().path), GetParam().extension);
}

// Both slashes separate components, and one at the end is ignored, so "dir/film.mp4/" still gives
// "mp4". A dot that only leads the name starts no extension, and a dot with nothing after it gives
// none. Lowercasing touches ASCII letters alone: in the accented case T becomes t while the
// capital \xC3\x89 stays. The lone byte \xff is not valid UTF-8 and gives no extension.
INSTANTIATE_TEST_SUITE_P(
    Names, LowercaseExtension,
    ::testing::Values(ExtensionCase{"Movie.MKV", "mkv"}, ExtensionCase{"archive.tar.gz", "gz"},
                      ExtensionCase{"name.", std::nullopt}, ExtensionCase{"README", std::nullopt},
                      ExtensionCase{".profile", std::nullopt}, ExtensionCase{"..", std::nullopt},
                      ExtensionCase{"", std::nullopt}, ExtensionCase{"...", std::nullopt},
                      ExtensionCase{"/srv/a.b/file", std::nullopt}, ExtensionCase{"C:\\Users\\x\\Clip.WebM", "webm"},
                      ExtensionCase{"dir\\sub.d/notes.TXT", "txt"}, ExtensionCase{"dir/..", std::nullopt},
                      ExtensionCase{"dir/film.mp4/", "mp4"}, ExtensionCase{"a.\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"},
                      ExtensionCase{"a.\xff", std::nullopt}, ExtensionCase{"/", std::nullopt}));

struct KnownCase {
  const char* name;
  bool known;
};
void PrintTo(const KnownCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class KnownFileExtension : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownFileExtension, FollowsTheFixedList) { EXPECT_EQ(has_known_file_extension(GetParam().name), GetParam().known); }

// Being claimed by a category is not enough to be known: "notes.txt" is false here, yet
// PickCategory below puts it in "documents". "exe" has no dot and ".mp4" only a leading one, so
// neither has an extension to look up.
INSTANTIATE_TEST_SUITE_P(Names, KnownFileExtension,
                         ::testing::Values(KnownCase{"notes.txt", false}, KnownCase{"table.csv", false},
                                           KnownCase{"README.md", false}, KnownCase{"letter.rtf", false},
                                           KnownCase{"logo.svg", false}, KnownCase{"SETUP.EXE", true},
                                           KnownCase{"Tool-x86_64.AppImage", true}, KnownCase{"name.", false},
                                           KnownCase{"archive.tar.gz", true}, KnownCase{"index.html", false},
                                           KnownCase{"exe", false}, KnownCase{".mp4", false}));

// The whole list, by length, exactly as the program documents it.
TEST(KnownFileExtension, IsExactlyTheDocumentedList) {
  const std::string documented =
      "z 7z gz lz qt ra rm ts xz 3gp aac ace aif apk ape arj asf avi bin bmp bz2 cab deb dmg doc exe flv gif ico "
      "img iso jar jpg lzh m4a m4v mid mkv mov mp3 mp4 mpa mpe mpg msi msu oga ogg ogv odp ods odt pdf pkg png pps "
      "ppt psd r00 r01 raw rar rpm run sit tar tbz tgz tif txz vob wav wma wmv xls xps zip zst aiff alac avif docx "
      "epub flac gzip heic jpeg lzma m2ts mpeg msix opus pptx rmvb sitx snap tiff webm webp xlsx flatpak appimage";
  std::istringstream words(documented);
  std::vector<std::string> listed;
  for (std::string w; words >> w;) {
    listed.push_back(w);
    EXPECT_TRUE(has_known_file_extension("f." + w)) << w;
  }
  // The loop above shows that each documented word is known; this count looks for extras. Each
  // true result adds one, so a built-in extension that is known but absent from the text raises
  // the total above listed.size().
  std::size_t builtin_known = 0;
  for (const auto& row : builtin_category_rows()) {
    for (auto extension : row.extensions) builtin_known += has_known_file_extension("f." + std::string(extension));
  }
  EXPECT_EQ(builtin_known, listed.size());
}

// The id doubles as the name, and `builtin` keeps the default of store::Category.
store::Category user_category(std::string id, std::vector<std::string> extensions) {
  store::Category c;
  c.id = std::move(id);
  c.name = c.id;
  c.extensions = std::move(extensions);
  return c;
}

struct PickCase {
  const char* label;
  const char* file_name;
  bool with_user_category;  // a user category "clips" listing MP4, after the built-in ones
  const char* category;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.label; }

class PickCategory : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickCategory, UserCategoriesFirstThenBuiltIn) {
  auto categories = builtin_categories();
  // Added at the end, so "clips" can win clip.mp4 from "video" only if user categories go first
  // whatever their place in the list. The capital MP4 also shows that the listed extension is
  // matched without regard to case.
  if (GetParam().with_user_category) categories.push_back(user_category("clips", {"MP4"}));
  EXPECT_EQ(pick_category(categories, GetParam().file_name), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PickCategory,
    ::testing::Values(PickCase{"UpperCaseVideo", "Film.MKV", false, "video"},
                      PickCase{"Text", "notes.txt", false, "documents"},
                      PickCase{"NoDot", "README", false, "other"},
                      PickCase{"OnlyLeadingDot", ".profile", false, "other"},
                      PickCase{"Unclaimed", "page.html", false, "other"},
                      PickCase{"LastExtension", "backup.tar.gz", false, "compressed"},
                      PickCase{"LaterUserCategoryWins", "clip.mp4", true, "clips"},
                      PickCase{"UserCategoryLeavesTheRest", "clip.mkv", true, "video"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PickCategory, EmptyListGivesOther) { EXPECT_EQ(pick_category({}, "a.mp4"), "other"); }

struct SaveDirCase {
  const char* label;
  const char* category;  // id of a built-in category; null: none
  bool own_folder;       // the category has its own save folder "/srv/own"
  bool use_category_folders;
  const char* expected;
};
void PrintTo(const SaveDirCase& c, std::ostream* os) { *os << c.label; }

class CategorySaveDir : public ::testing::TestWithParam<SaveDirCase> {};

TEST_P(CategorySaveDir, OwnFolderThenNamedFolderThenDefault) {
  const auto& c = GetParam();
  std::optional<store::Category> category;
  if (c.category != nullptr) {
    for (auto& builtin : builtin_categories()) {
      // Copied, so that setting save_dir below changes this test's category alone.
      if (builtin.id == c.category) category = builtin;
    }
    // Without this stop, a mistyped id in the table would pass a null category on and test the
    // "NoCategory" path instead.
    ASSERT_TRUE(category);
    if (c.own_folder) category->save_dir = "/srv/own";
  }
  EXPECT_EQ(category_save_dir(category ? &*category : nullptr, "/home/ann/Downloads", c.use_category_folders),
            c.expected);
}

// An own folder wins even with the flag off and even for "other". Without one, the flag adds the
// category's name, "Video" and not the id "video", to the default folder; "other" adds nothing and
// stays in the default folder itself.
INSTANTIATE_TEST_SUITE_P(
    Folders, CategorySaveDir,
    ::testing::Values(SaveDirCase{"OtherWithFlag", "other", false, true, "/home/ann/Downloads"},
                      SaveDirCase{"VideoWithFlag", "video", false, true, "/home/ann/Downloads/Video"},
                      SaveDirCase{"VideoWithoutFlag", "video", false, false, "/home/ann/Downloads"},
                      SaveDirCase{"OwnFolderWithoutFlag", "music", true, false, "/srv/own"},
                      SaveDirCase{"OwnFolderOfOther", "other", true, true, "/srv/own"},
                      SaveDirCase{"NoCategory", nullptr, false, true, "/home/ann/Downloads"}),
    [](const auto& info) { return std::string(info.param.label); });

// Joined as they are, "../../etc" would lead from /home/ann/Downloads to /home/etc, and "/etc"
// would replace the whole path.
TEST(CategorySaveDir, NameThatIsNotOneComponentStaysInside) {
  for (const char* name : {"../../etc", "/etc", ".."}) {
    auto c = user_category("mine", {});
    c.name = name;
    const auto dir = category_save_dir(&c, "/home/ann/Downloads", true);
    EXPECT_EQ(dir.parent_path(), "/home/ann/Downloads") << name;
    // The parent check alone would accept "/home/ann/Downloads/..", whose parent_path is the
    // download folder although it leads out of it.
    EXPECT_NE(dir.filename(), "..") << name;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::placement
