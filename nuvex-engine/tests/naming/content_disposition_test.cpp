/*
 * Checks how a file name is read out of a Content-Disposition header value. Each case gives
 * parse_content_disposition one raw value and compares the decoded name, or its absence, exactly.
 * The parser only extracts and decodes: blanks inside quotes and characters unfit for a file name
 * come through, and the last test shows sanitize_file_name dealing with them afterwards.
 */
#include "nuvex-engine/naming/content_disposition.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::naming {
namespace {

struct DispositionCase {
  const char* name;
  const char* value;
  // Decoded name in UTF-8; nullopt means the header offers no usable name, so a caller must take
  // one from elsewhere.
  std::optional<std::string> parsed;
};

void PrintTo(const DispositionCase& c, std::ostream* os) { *os << c.name; }

class ContentDisposition : public ::testing::TestWithParam<DispositionCase> {};

TEST_P(ContentDisposition, Parses) {
  EXPECT_EQ(parse_content_disposition(GetParam().value), GetParam().parsed) << GetParam().value;
}

// An extended value (filename*) beats a plain one in either order. Among values of the same sort
// the later one replaces the earlier, but only if it decodes: "%FF" is not UTF-8, so "good.txt"
// stays. A plain value is percent-decoded as well, and kept as written when the result would not
// be UTF-8. In the Latin-1 case the byte E9 becomes the two bytes C3 A9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentDisposition,
    ::testing::Values(
        DispositionCase{"Plain", "attachment; filename=report.pdf", "report.pdf"},
        DispositionCase{"Quoted", "attachment; filename=\"my report.pdf\"", "my report.pdf"},
        DispositionCase{"EscapedQuote", R"(attachment; filename="a\"b.txt")", "a\"b.txt"},
        DispositionCase{"BackslashAtEnd", R"(attachment; filename="ab\)", "ab\\"},
        DispositionCase{"UnclosedQuoteRunsToEnd", "attachment; filename=\"a;b.txt", "a;b.txt"},
        DispositionCase{"TextAfterQuoteIgnored", "attachment; filename=\"a.txt\"junk; x=y",
                        "a.txt"},
        DispositionCase{"ExtendedAfterPlain",
                        "attachment; filename=naive.txt; filename*=UTF-8''na%C3%AFve.txt",
                        "na\xC3\xAFve.txt"},
        DispositionCase{"ExtendedBeforePlain",
                        "attachment; filename*=UTF-8''na%C3%AFve.txt; filename=naive.txt",
                        "na\xC3\xAFve.txt"},
        DispositionCase{"Latin1UpperCaseWithLanguage",
                        "attachment; filename*=ISO-8859-1'fr'caf%E9.pdf", "caf\xC3\xA9.pdf"},
        DispositionCase{"OtherCharsetFallsBackToPlain",
                        "attachment; filename*=windows-1252''caf%E9.pdf; filename=cafe.pdf",
                        "cafe.pdf"},
        DispositionCase{"OtherCharsetAlone", "attachment; filename*=windows-1252''caf%E9.pdf",
                        std::nullopt},
        DispositionCase{"InvalidUtf8KeepsEarlierExtended",
                        "inline; filename*=utf-8''good.txt; filename*=utf-8''%FF.txt", "good.txt"},
        DispositionCase{"LaterValidExtendedReplaces",
                        "inline; filename*=utf8''one.txt; filename*=''two.txt", "two.txt"},
        DispositionCase{"ExtendedWithoutQuotes", "inline; filename*=utf-8", std::nullopt},
        DispositionCase{"NoSemicolon", "filename=a.txt", std::nullopt},
        DispositionCase{"BlankFilename", "attachment; filename=\"   \"", std::nullopt},
        DispositionCase{"PercentDecodedPlain", "attachment; filename=r%C3%A9sum%C3%A9.doc",
                        "r\xC3\xA9sum\xC3\xA9.doc"},
        DispositionCase{"LonePercentStays", "attachment; filename=100%.txt", "100%.txt"},
        DispositionCase{"NotUtf8StaysEncoded", "attachment; filename=%FF.bin", "%FF.bin"},
        DispositionCase{"LaterPlainReplaces", "attachment; filename=a.txt; filename=b.txt",
                        "b.txt"},
        DispositionCase{"KeyCaseAndSpaces", "attachment;  FileName  =  x.bin  ", "x.bin"},
        DispositionCase{"ParameterWithoutValue", "attachment; filename; filename=y.bin", "y.bin"},
        DispositionCase{"EmptyKeyDropped", "attachment; =z.bin", std::nullopt},
        DispositionCase{"UntrimmedQuotedValue", "attachment; filename=\" a.txt \"", " a.txt "}));

TEST(ContentDisposition, EscapedQuoteIsReplacedWhenSanitized) {
  const auto parsed = parse_content_disposition(R"(attachment; filename="a\"b.txt")");
  ASSERT_TRUE(parsed.has_value());
  // The parser removes the backslash and keeps the quote, giving a"b.txt; cleaning then turns that
  // quote into an underscore.
  EXPECT_EQ(sanitize_file_name(*parsed), "a_b.txt");
}

}  // namespace
}  // namespace nuvex::engine::naming
