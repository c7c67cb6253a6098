/*
 * Checks the mapping between content types and file extensions in both directions, and the joining
 * of an extension to a bare name. Lookups go to a fixed table first and then to a MimeDatabase
 * read from mime.types text. Most tests share one small database so that their results do not
 * depend on the host, while one test uses the system's table on purpose.
 */
#include "nuvex-engine/naming/mime_extension.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace nuvex::engine::naming {
namespace {

// Built once on first use and shared by reference. Its lines cover a comment, repeated tabs,
// several extensions for one type, a trailing comment, a repeated type and a type with no
// extension.
const MimeDatabase& test_database() {
  static const MimeDatabase db = MimeDatabase::from_text(
      "# comment line\n"
      "image/png\t\t\tpng\n"
      "audio/ogg\t\toga ogg opus\n"
      "text/html  htm  # the fixed table wins\n"
      "audio/ogg\tlater\n"
      "application/x-empty\n");
  return db;
}

struct MimeCase {
  const char* type;
  std::optional<std::string> extension;
};

void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.type; }

class ExtensionForMime : public ::testing::TestWithParam<MimeCase> {};

TEST_P(ExtensionForMime, FixedTableThenDatabase) {
  EXPECT_EQ(extension_for_mime(GetParam().type, test_database()), GetParam().extension);
}

// The type is trimmed, lower-cased and cut at the semicolon before the lookup. For audio/ogg the
// first extension of the first line wins, so "oga" is given and neither "ogg" nor "later".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionForMime,
    ::testing::Values(MimeCase{"application/pdf", "pdf"},
                      MimeCase{"application/pdf; charset=binary", "pdf"},
                      MimeCase{"  APPLICATION/ZIP  ", "zip"}, MimeCase{"text/html", "html"},
                      MimeCase{"application/vnd.apple.mpegurl", "m3u8"},
                      MimeCase{"application/octet-stream", std::nullopt},
                      MimeCase{"binary/octet-stream", std::nullopt},
                      MimeCase{"application/unknown", std::nullopt}, MimeCase{"image/png", "png"},
                      MimeCase{"Audio/OGG;x=y", "oga"},
                      MimeCase{"application/x-empty", std::nullopt},
                      MimeCase{"application/x-nothing-knows-this", std::nullopt},
                      MimeCase{"", std::nullopt}, MimeCase{" ; charset=utf-8", std::nullopt}));

TEST(ExtensionForMime, SystemTableFillsInAfterFixedOne) {
  // Debian's media-types table.
  EXPECT_EQ(extension_for_mime("image/png"), "png");
  EXPECT_EQ(extension_for_mime("text/csv"), "csv");
  EXPECT_EQ(extension_for_mime("text/html"), "html");
  // A missing file gives an empty database, not an error.
  EXPECT_EQ(MimeDatabase::from_file("/nonexistent/mime.types").first_extension("image/png"),
            std::nullopt);
}

struct NameTypeCase {
  const char* name;
  std::optional<std::string> type;
};

void PrintTo(const NameTypeCase& c, std::ostream* os) { *os << c.name; }

class MimeForFileName : public ::testing::TestWithParam<NameTypeCase> {};

TEST_P(MimeForFileName, ExtensionAfterTheLastDotFixedTableThenDatabase) {
  EXPECT_EQ(mime_for_file_name(GetParam().name, test_database()), GetParam().type);
}

// This direction accepts any listed extension, not just the first: "opus" finds audio/ogg, and
// "htm" finds text/html although the reverse lookup gives "html". A leading dot starts no
// extension, so ".png" has no type.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeForFileName,
    ::testing::Values(NameTypeCase{"report.pdf", "application/pdf"}, NameTypeCase{"a.tar.GZ", "application/gzip"},
                      NameTypeCase{"song.opus", "audio/ogg"}, NameTypeCase{"page.htm", "text/html"},
                      NameTypeCase{"image.PNG", "image/png"}, NameTypeCase{"file.bin", std::nullopt},
                      NameTypeCase{".png", std::nullopt}, NameTypeCase{"..", std::nullopt},
                      NameTypeCase{"name.", std::nullopt}, NameTypeCase{"noextension", std::nullopt}));

// nullopt means there is nothing to add: the name has an extension already, is empty, or the type
// is absent or gives none.
TEST(AddExtensionForMime, OnlyForNamesWithoutExtension) {
  const auto& db = test_database();
  EXPECT_EQ(add_extension_for_mime("get", std::string("application/zip"), db), "get.zip");
  // The joined name is sanitized too, which is where the colon becomes an underscore.
  EXPECT_EQ(add_extension_for_mime("a:b", std::string("image/png"), db), "a_b.png");
  EXPECT_EQ(add_extension_for_mime(".profile", std::string("text/plain"), db), ".profile.txt");
  EXPECT_EQ(add_extension_for_mime("data.bin", std::string("application/zip"), db), std::nullopt);
  EXPECT_EQ(add_extension_for_mime("", std::string("application/zip"), db), std::nullopt);
  EXPECT_EQ(add_extension_for_mime("get", std::nullopt, db), std::nullopt);
  EXPECT_EQ(add_extension_for_mime("get", std::string("application/octet-stream"), db),
            std::nullopt);
  // The joined name keeps the length cap.
  const auto long_name = add_extension_for_mime(std::string(200, 'n'), std::string("text/xml"), db);
  ASSERT_TRUE(long_name.has_value());
  // 200 + 4 bytes would exceed the cap of 200, so the stem loses 4 and the extension survives
  // whole.
  EXPECT_EQ(*long_name, std::string(196, 'n') + ".xml");
}

}  // namespace
}  // namespace nuvex::engine::naming
