/*
 * Checks the yt-dlp install record in three ways: reading it from text, writing it to text, and
 * reading it from yt-dlp.json in a tools folder. The text reader is held to its exact messages,
 * with line and column. The folder reader gives a record or nothing, and also turns down folder
 * names that are not plain file names.
 */
#include "nuvex-video/tools/install_record.hpp"

#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::video::tools {
namespace {

using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// The reader's outcome: "ok" and the record's four texts, or its message.
std::string outcome(std::string_view text) {
  auto record = install_record_from_text(text);
  if (!record) return record.error().message();
  // The separators keep empty fields visible: four empty texts give "ok |||", which is an accepted
  // record.
  return "ok " + record->dir + "|" + record->exe + "|" + record->sha256 + "|" + record->tag;
}

struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class InstallRecordText : public ::testing::TestWithParam<TextCase> {};

TEST_P(InstallRecordText, Reads) { EXPECT_EQ(outcome(GetParam().text), GetParam().expected); }

// A missing field is reported where the object ends: the text of missing_sha256 is 31 characters
// long, hence column 31. With several missing, the first in the record's own order is named, so
// dir comes before tag. Arrays are read by position: three elements fail on length at the closing
// bracket, column 13, while a fifth element is refused as trailing characters at its own start,
// column 18.
const TextCase kTexts[] = {
    {"object", R"({"dir":"yt-dlp-1","exe":"yt-dlp","sha256":"ab","tag":"2025.12.01"})", "ok yt-dlp-1|yt-dlp|ab|2025.12.01"},
    {"extra_keys_are_ignored", R"({"dir":"d","extra":{"a":[1,2]},"exe":"e","sha256":"s","tag":"t","Dir":"x"})",
     "ok d|e|s|t"},
    {"missing_sha256", R"({"dir":"d","exe":"e","tag":"t"})", "missing field `sha256` at line 1 column 31"},
    {"missing_dir_and_tag_reports_dir", R"({"exe":"e","sha256":"s"})", "missing field `dir` at line 1 column 24"},
    {"key_differing_in_case", R"({"Dir":"d","exe":"e","sha256":"s","tag":"t"})", "missing field `dir` at line 1 column 44"},
    {"null_tag", R"({"dir":"d","exe":"e","sha256":"s","tag":null})",
     "invalid type: null, expected a string at line 1 column 44"},
    {"number_dir", R"({"dir":1,"exe":"e","sha256":"s","tag":"t"})",
     "invalid type: integer `1`, expected a string at line 1 column 8"},
    {"duplicate_key", R"({"dir":"d","dir":"e"})", "duplicate field `dir` at line 1 column 17"},
    {"array_of_four", R"(["d","e","s","t"])", "ok d|e|s|t"},
    {"array_of_three", R"(["d","e","s"])",
     "invalid length 3, expected struct YtDlpInstall with 4 elements at line 1 column 13"},
    {"array_of_five", R"(["d","e","s","t","u"])", "trailing characters at line 1 column 18"},
    {"white_space_after", "{\"dir\":\"d\",\"exe\":\"e\",\"sha256\":\"s\",\"tag\":\"t\"} \r\n\t\n", "ok d|e|s|t"},
    {"trailing_characters", R"({"dir":"d","exe":"e","sha256":"s","tag":"t"}x)", "trailing characters at line 1 column 45"},
    {"empty_file", "", "EOF while parsing a value at line 1 column 0"},
    {"only_a_string", R"("yt-dlp")",
     "invalid type: string \"yt-dlp\", expected struct YtDlpInstall at line 1 column 8"},
    {"empty_texts_read", R"({"dir":"","exe":"","sha256":"","tag":""})", "ok |||"},
};
// GoogleTest allows only letters, digits and underscores in these generated names and requires
// them to be unique.
INSTANTIATE_TEST_SUITE_P(Rows, InstallRecordText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallRecordFile, IsWrittenIndentedByTwoSpacesWithoutAFinalLineBreak) {
  const YtDlpInstall record{"yt-dlp-2025.12.01", "yt-dlp", "ab12", "2025.12.01"};
  // Pins the exact bytes, including the key order and the missing line break at the end.
  EXPECT_EQ(install_record_text(record),
            "{\n  \"dir\": \"yt-dlp-2025.12.01\",\n  \"exe\": \"yt-dlp\",\n  \"sha256\": \"ab12\",\n  \"tag\": \"2025.12.01\"\n}");
  // Reading back what was written must give an equal record, so a key renamed on one side only
  // fails here.
  EXPECT_EQ(install_record_from_text(install_record_text(record)).value(), record);
}

struct RecordFileCase {
  const char* name;
  std::string dir;
  // Whether a record file with this folder name is read as a record.
  bool accepted;
};

void PrintTo(const RecordFileCase& c, std::ostream* os) { *os << c.name; }

class InstallRecordNames : public ::testing::TestWithParam<RecordFileCase> {};

// The folder and program names must be plain file names, or the record counts as absent.
TEST_P(InstallRecordNames, MustBePlainFileNames) {
  // Each row gets its own folder, so no record file carries over from another row.
  auto tools = TempDir::create("install-record");
  ASSERT_TRUE(tools) << tools.error();
  // Only the folder name varies; the other fields stay acceptable, so a refusal can only come from
  // it.
  const YtDlpInstall record{GetParam().dir, "yt-dlp", "ab", "t"};
  // Must be asserted: a missing file also reads as no record, and the refused rows would then pass
  // for the wrong reason.
  ASSERT_TRUE(write_text_file(*tools / "yt-dlp.json", install_record_text(record)));
  EXPECT_EQ(read_ytdlp_install(tools->path()).has_value(), GetParam().accepted);
}

// Backslash and colon are refused although they are ordinary characters in POSIX file names. "."
// and ".." would lead to the tools folder itself and its parent, while "..." is just a name and is
// accepted.
const RecordFileCase kNames[] = {
    {"plain", "yt-dlp-1", true},     {"dot_dot", "..", false},     {"dot", ".", false},
    {"backslash", "a\\b", false},    {"colon", "c:x", false},      {"slash", "a/b", false},
    {"empty", "", false},            {"three_dots", "...", true},
};
INSTANTIATE_TEST_SUITE_P(Rows, InstallRecordNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallRecordFile, WithoutTagOrFileIsAbsent) {
  auto tools = TempDir::create("install-record");
  ASSERT_TRUE(tools) << tools.error();
  EXPECT_FALSE(read_ytdlp_install(tools->path()));
  ASSERT_TRUE(write_text_file(*tools / "yt-dlp.json", R"({"dir":"d","exe":"e","sha256":"s"})"));
  EXPECT_FALSE(read_ytdlp_install(tools->path()));
  // The accepted record comes last and uses the same path, which shows that the refusal before it
  // was due to the missing tag. The extra key "x" does no harm.
  ASSERT_TRUE(write_text_file(*tools / "yt-dlp.json", R"({"dir":"d","exe":"e","sha256":"s","tag":"t","x":1})"));
  EXPECT_TRUE(read_ytdlp_install(tools->path()));
}

}  // namespace
}  // namespace nuvex::video::tools
