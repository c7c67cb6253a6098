/*
 * Checks how subtitle tracks are chosen by language: first the pattern match on its own, then the
 * two selections that work on a track list. Manual selection takes a pattern and skips automatic
 * tracks, while automatic selection takes two languages in order of preference and a limit. Both
 * return references into the given list, so the list must outlive the result.
 */
#include "nuvex-video/plan/subtitle_tracks.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nuvex::video::plan {
namespace {

using records::SubtitleTrack;

struct LangCase {
  const char* pattern;
  const char* lang;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LangCase.
void PrintTo(const LangCase& c, std::ostream* os) { *os << "'" << c.pattern << "' on '" << c.lang << "'"; }

class LangMatches : public ::testing::TestWithParam<LangCase> {};

TEST_P(LangMatches, AsTheVideoToolReadsThePattern) {
  EXPECT_EQ(subtitle_lang_matches(GetParam().pattern, GetParam().lang), GetParam().matches);
}

// A plain pattern ignores case and also matches up to a hyphen: en takes en-US but not eng. A
// pattern such as en.* is read as an expression, which takes eng but minds the case and refuses
// EN. Only lowercase all means every language. Outer blanks are trimmed, and a blank pattern or
// one with a leading hyphen matches nothing here.
const LangCase kLangs[] = {
    {"en", "en", true},          {"en", "EN", true},      {"en", "en-US", true},    {"en", "EN-gb", true},
    {"en", "eng", false},        {"en.*", "en", true},    {"en.*", "en-US", true},  {"en.*", "eng", true},
    {"en.*", "EN", false},       {".*", "xx", true},      {"all", "de", true},      {"ALL", "de", false},
    {"-en", "en", false},        {"-all", "en", false},   {"", "en", false},        {" \t", "en", false},
    {"  fr ", "fr", true},       {"pt-BR", "pt-br", true}, {"pt", "pt-BR", true},   {"en-", "en--x", true},
};

INSTANTIATE_TEST_SUITE_P(Patterns, LangMatches, ::testing::ValuesIn(kLangs));

std::vector<std::string> langs_of(const TrackRefs& tracks) {
  std::vector<std::string> langs;
  for (const SubtitleTrack& track : tracks) langs.push_back(track.lang + (track.automatic ? " (auto)" : ""));
  return langs;
}

SubtitleTrack track(std::string lang, bool automatic) {
  SubtitleTrack t;
  t.lang = std::move(lang);
  t.automatic = automatic;
  return t;
}

// Order and position matter: the expected lists follow this order, and one check takes the address
// of element 2, the de track.
const std::vector<SubtitleTrack> kTracks{track("en", true),     track("en-US", false), track("de", false),
                                         track("EN", true),     track("en", false),    track("en-orig", true),
                                         track("EN-ORIG", true), track("fr", true)};

TEST(ManualTracksMatching, KeepsTracksMadeByPeopleInOrder) {
  EXPECT_EQ(langs_of(manual_tracks_matching(kTracks, "en")), (std::vector<std::string>{"en-US", "en"}));
  EXPECT_EQ(langs_of(manual_tracks_matching(kTracks, "all")), (std::vector<std::string>{"en-US", "de", "en"}));
  EXPECT_EQ(langs_of(manual_tracks_matching(kTracks, "fr")), (std::vector<std::string>{}));
  // The result refers to the given tracks.
  EXPECT_EQ(&manual_tracks_matching(kTracks, "de").front().get(), &kTracks[2]);
}

TEST(AutoTrackFor, FirstLanguageBeforeSecondUpToTheLimit) {
  EXPECT_EQ(langs_of(auto_track_for(kTracks, "en", "en-orig", 1)), (std::vector<std::string>{"en (auto)"}));
  // The two en tracks fill two of three places, en-orig takes the last, and EN-ORIG is cut off by
  // the limit.
  EXPECT_EQ(langs_of(auto_track_for(kTracks, "en", "en-orig", 3)),
            (std::vector<std::string>{"en (auto)", "EN (auto)", "en-orig (auto)"}));
  // No automatic track in the first language: the first of the second.
  EXPECT_EQ(langs_of(auto_track_for(kTracks, "de", "en-orig", 1)), (std::vector<std::string>{"en-orig (auto)"}));
  EXPECT_EQ(langs_of(auto_track_for(kTracks, "en", "en-orig", 0)), (std::vector<std::string>{}));
  EXPECT_EQ(langs_of(auto_track_for(kTracks, "it", "it-orig", 1)), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace nuvex::video::plan
