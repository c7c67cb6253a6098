/*
 * Checks how a value such as a file name is wrapped in Unicode direction isolates before it goes
 * into a native text. A name with right-to-left characters or direction controls could otherwise
 * reorder the words around it. The rows test the wrapping of one value, and the last test checks
 * which placeholders get it.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shell/ui_isolation.hpp"
#include "app/shell/ui_language.hpp"

namespace nuvex::app::shell {
namespace {

// `why` is only the failure message; `value` and `language` go in, and `shown` is the exact text
// expected out.
struct IsolationRow {
  const char* why;
  std::string value;
  std::string language;
  std::string shown;
};

class NativeValueIsolation : public ::testing::TestWithParam<IsolationRow> {};

TEST_P(NativeValueIsolation, IsolatesWhatCanReorderItsNeighbours) {
  EXPECT_EQ(inline_ui_value(GetParam().value, GetParam().language), GetParam().shown) << GetParam().why;
}

// U+2068 opens the isolate and U+2069 closes it. An unclosed U+2067 inside the value gets its own
// U+2069, hence two at the end of that row. A stray U+2069 is dropped, because it would close the
// wrapper early. In Arabic even a plain Latin name is wrapped, since the sentence around it runs
// right to left.
INSTANTIATE_TEST_SUITE_P(
    Rows, NativeValueIsolation,
    ::testing::Values(
        IsolationRow{"a plain name stays", "report.pdf", "de", "report.pdf"},
        IsolationRow{"an emoji name stays", "\U0001F600 party.png", "", "\U0001F600 party.png"},
        IsolationRow{"an override", "invoice\u202Efdp.exe", "", "\u2068invoice\u202Efdp.exe\u2069"},
        IsolationRow{"an override and a suffix", "invoice\u202Efdp (1).exe", "", "\u2068invoice\u202Efdp (1).exe\u2069"},
        IsolationRow{"an isolate left open is closed", "a\u2067b", "", "\u2068a\u2067b\u2069\u2069"},
        IsolationRow{"an isolate end of its own is left out", "a\u2069\u202Eb", "", "\u2068a\u202Eb\u2069"},
        IsolationRow{"a right-to-left mark", "\u200Fnotes.txt", "", "\u2068\u200Fnotes.txt\u2069"},
        IsolationRow{"an Arabic letter", "\u0645.txt", "", "\u2068\u0645.txt\u2069"},
        IsolationRow{"a plain name in Arabic", "report.pdf", "ar", "\u2068report.pdf\u2069"}));

TEST(NativeTexts, NamesAndHostsAreIsolatedCountsAndSpeedsAreNot) {
  // Both values carry the same override character, yet only the name is wrapped: the choice goes
  // by the placeholder, not by the content.
  const UiTextParam params[] = {{"name", "\u202Eq"}, {"count", "\u202E3"}};
  EXPECT_EQ(translate_ui_text_in("", "{name}: {count}", params), "\u2068\u202Eq\u2069: \u202E3");
  const UiTextParam host[] = {{"host", "\u0645"}};
  EXPECT_EQ(translate_ui_text_in("", "{host} only", host), "\u2068\u0645\u2069 only");
}

}  // namespace
}  // namespace nuvex::app::shell
