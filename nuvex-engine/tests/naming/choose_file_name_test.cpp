/*
 * Checks which file name a download gets from its Content-Disposition value, its address and its
 * content type. Each case parses the address, calls choose_file_name with a small type table built
 * in memory and compares the whole result. Together the cases fix the order of sources: a usable
 * disposition name comes first, then the last path segment, then "download". The content type adds
 * an extension just where the chosen name has none.
 */
#include "nuvex-engine/naming/choose_file_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace nuvex::engine::naming {
namespace {

struct ChooseCase {
  const char* name;
  std::optional<std::string> disposition;
  const char* url;
  std::optional<std::string> content_type;
  const char* chosen;
};

void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.name; }

class ChooseFileName : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseFileName, Chooses) {
  const auto& c = GetParam();
  const auto address = url::Url::parse(c.url);
  ASSERT_TRUE(address.has_value());
  // The one-line table is what makes image/png known here, so the DatabaseType case does not
  // depend on the machine's own table.
  EXPECT_EQ(choose_file_name(c.disposition, *address, c.content_type,
                             MimeDatabase::from_text("image/png png\n")),
            c.chosen);
}

// UrlTraversal decodes %2F before the name is cut, so "../../.bashrc" leaves ".bashrc".
// DeviceFromServer gets two treatments: "aux" is prefixed as a reserved device name and text/plain
// then adds ".txt".
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFileName,
    ::testing::Values(
        ChooseCase{"FolderPathWithPdfType", std::nullopt, "https://h/files/",
                   "application/pdf; charset=binary", "files.pdf"},
        ChooseCase{"RootWithoutType", std::nullopt, "https://h/", std::nullopt, "download"},
        ChooseCase{"RootWithType", std::nullopt, "https://h/", "application/zip", "download.zip"},
        ChooseCase{"UpperCaseType", std::nullopt, "https://h/get", "APPLICATION/ZIP", "get.zip"},
        ChooseCase{"OwnExtensionKept", std::nullopt, "https://h/data.bin", "application/zip",
                   "data.bin"},
        ChooseCase{"OctetStreamAddsNothing", std::nullopt, "https://h/get",
                   "application/octet-stream", "get"},
        ChooseCase{"DatabaseType", std::nullopt, "https://h/pic", "image/png", "pic.png"},
        ChooseCase{"DispositionWins", "attachment; filename=\"r.pdf\"", "https://h/get",
                   std::nullopt, "r.pdf"},
        ChooseCase{"UnusableDispositionFallsBack", "attachment", "https://h/x.zip", std::nullopt,
                   "x.zip"},
        ChooseCase{"DispositionTraversal", R"(attachment; filename=..\..\boot.ini)",
                   "https://h/get", std::nullopt, "boot.ini"},
        // In a quoted string the backslashes escape the dots.
        ChooseCase{"QuotedDispositionTraversal", R"(attachment; filename="..\..\boot.ini")",
                   "https://h/get", std::nullopt, "....boot.ini"},
        ChooseCase{"UrlTraversal", std::nullopt, "https://h/a/..%2F..%2F.bashrc", std::nullopt,
                   ".bashrc"},
        ChooseCase{"DeviceFromServer", "attachment; filename=aux", "https://h/get", "text/plain",
                   "_aux.txt"}));

}  // namespace
}  // namespace nuvex::engine::naming
