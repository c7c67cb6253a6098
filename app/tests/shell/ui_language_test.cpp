/*
 * Checks the table of translated interface texts and the lookup that uses it. The table tests walk
 * all rows and languages for mistakes a translator can make, such as a lost placeholder. The
 * lookup tests cover which language codes translate, how placeholders are filled and how the
 * stored language changes. That language is shared by the process, so its test starts from the
 * empty code and leaves it empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "app/shell/ui_language.hpp"
#include "app/shell/ui_text_table.hpp"
#include "app/shell/window_kind_table.hpp"

namespace nuvex::app::shell {
namespace {

// Returns a multiset, so a placeholder used twice must appear twice in the translation, while its
// position may change with the grammar.
std::multiset<std::string> placeholders(std::string_view text) {
  static const std::regex placeholder(R"(\{[a-z]+\})");
  std::multiset<std::string> found;
  // The iterator keeps positions into the string it searches, so the copy has to live until the
  // loop ends.
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), placeholder); it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

// Counts matches that do not overlap. `part` must not be empty: an empty one matches without
// moving forward, and the loop would not end.
std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(UiTextTable, EveryTranslationKeepsThePlaceholdersTheProductNameAndTheSingleCharacterMarks) {
  std::set<std::string_view> seen;
  for (const UiTextRow& row : ui_text_rows()) {
    SCOPED_TRACE(std::string(row.english));
    // A second row with the same English text fails here, because the lookup is by that text.
    EXPECT_TRUE(seen.insert(row.english).second) << "listed twice";
    for (std::size_t i = 0; i < kUiTextLanguages.size(); ++i) {
      SCOPED_TRACE(std::string(kUiTextLanguages[i]));
      const std::string_view text = row.translations[i];
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(placeholders(text), placeholders(row.english));
      EXPECT_EQ(count_of(text, "VANDU"), count_of(row.english, "VANDU"));
      EXPECT_EQ(count_of(text, "…"), count_of(row.english, "…"));
      // An ellipsis is the single character, so three separate dots are refused even though they
      // look alike.
      EXPECT_EQ(count_of(text, "..."), 0U);
      EXPECT_EQ(count_of(text, "·"), count_of(row.english, "·"));
    }
  }
}

// The window manager shows these titles: each window kind's title has its row (the main window's
// and an unknown kind's are the product name alone).
TEST(UiTextTable, EveryWindowTitleHasItsTranslations) {
  for (const WindowKindRow& kind : kWindowKinds) {
    SCOPED_TRACE(std::string(kind.kind));
    const bool listed = std::ranges::any_of(ui_text_rows(), [&](const UiTextRow& row) { return row.english == kind.title; });
    // The product name alone needs no row, as it reads the same in each language.
    EXPECT_TRUE(listed || kind.title == "VANDU");
  }
  EXPECT_EQ(translate_ui_text_in("ar", "Download File"), "تنزيل ملف");
  EXPECT_EQ(translate_ui_text_in("de", "VANDU Drop Zone"), "VANDU-Ablagezone");
}

// The code must match exactly: "DE", "de-AT" and "d" fall back to the English text, as do "en" and
// the empty code.
TEST(UiLanguage, OnlyAnExactTwoLetterCodeTranslates) {
  struct Case {
    const char* language;
    const char* expected;
  } cases[] = {
      {"de", "Download abgeschlossen"}, {"pt", "Download concluído"}, {"zh", "下载完成"},
      {"", "Download complete"},        {"en", "Download complete"},   {"DE", "Download complete"},
      {"de-AT", "Download complete"},   {"xx", "Download complete"},   {"d", "Download complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(translate_ui_text_in(c.language, "Download complete"), c.expected);
  }
  for (const std::string_view language : kUiTextLanguages) {
    // A text without a row comes back as it was given, so messages from elsewhere can pass through
    // the same call.
    EXPECT_EQ(translate_ui_text_in(language, "Something the server said"), "Something the server said");
  }
}

TEST(UiLanguage, PlaceholdersAreFilledAfterTranslationInParameterOrder) {
  const UiTextParam tooltip[] = {{"count", "3"}, {"speed", "2.0 MB/s"}};
  EXPECT_EQ(translate_ui_text_in("", "VANDU — {count} downloading · {speed}", tooltip),
            "VANDU — 3 downloading · 2.0 MB/s");
  EXPECT_EQ(translate_ui_text_in("de", "VANDU — {count} downloading · {speed}", tooltip),
            "VANDU — 3 werden heruntergeladen · 2.0 MB/s");

  // Parameters are applied one after another: "<{a}>" becomes "<{b}>" and then "<x>". A value put
  // in by one parameter can thus be filled by a later one.
  const UiTextParam chained[] = {{"a", "{b}"}, {"b", "x"}};
  EXPECT_EQ(translate_ui_text_in("", "<{a}>", chained), "<x>");
  // A value is not searched again for its own placeholder, so one that contains "{a}" does not
  // grow without end.
  const UiTextParam itself[] = {{"a", "{a}{a}"}};
  EXPECT_EQ(translate_ui_text_in("", "{a}|{a}", itself), "{a}{a}|{a}{a}");
  // A placeholder with no matching parameter stays in the text as written.
  const UiTextParam none[] = {{"other", "1"}};
  EXPECT_EQ(translate_ui_text_in("", "{name} has no more downloads.", none), "{name} has no more downloads.");
}

TEST(UiLanguage, TheStoredLanguageStartsEmptyAndChangesOnlyOnADifferentCode) {
  EXPECT_EQ(ui_language(), "");
  EXPECT_EQ(translate_ui_text("Pause all"), "Pause all");
  // The result tells whether the code changed, so storing the current code again gives false.
  EXPECT_FALSE(store_ui_language(""));
  EXPECT_TRUE(store_ui_language("fr"));
  EXPECT_FALSE(store_ui_language("fr"));
  EXPECT_EQ(translate_ui_text("Pause all"), "Tout mettre en pause");
  EXPECT_TRUE(store_ui_language(""));
}

}  // namespace
}  // namespace nuvex::app::shell
