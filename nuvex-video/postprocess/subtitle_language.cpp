/*
 * Reduces a language tag to a three-letter code by cutting it at the first separator, lower-casing
 * the rest and choosing by its length, with a fixed table for two letters.
 */
#include "nuvex-video/postprocess/subtitle_language.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::video::postprocess {
namespace {

// The count is part of the type, so a new pair needs a higher number too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 49> kTwoLetter{{
    {"en", "eng"}, {"de", "ger"}, {"fr", "fre"}, {"es", "spa"}, {"it", "ita"}, {"pt", "por"}, {"ru", "rus"},
    {"ja", "jpn"}, {"ko", "kor"}, {"zh", "chi"}, {"cs", "cze"}, {"sk", "slo"}, {"pl", "pol"}, {"nl", "dut"},
    {"sv", "swe"}, {"no", "nor"}, {"nb", "nor"}, {"nn", "nor"}, {"da", "dan"}, {"fi", "fin"}, {"hu", "hun"},
    {"tr", "tur"}, {"ar", "ara"}, {"he", "heb"}, {"iw", "heb"}, {"hi", "hin"}, {"uk", "ukr"}, {"el", "gre"},
    {"ro", "rum"}, {"bg", "bul"}, {"hr", "hrv"}, {"sr", "srp"}, {"vi", "vie"}, {"th", "tha"}, {"id", "ind"},
    {"ms", "may"}, {"fa", "per"}, {"lt", "lit"}, {"lv", "lav"}, {"et", "est"}, {"sl", "slv"}, {"ca", "cat"},
    {"eu", "baq"}, {"gl", "glg"}, {"bn", "ben"}, {"ta", "tam"}, {"te", "tel"}, {"ur", "urd"}, {"tl", "fil"},
}};

}  // namespace

std::string subtitle_language_code(std::string_view tag) {
  const std::string primary = text::ascii_lower(tag.substr(0, tag.find_first_of("-_")));
  // "ENG-us" gives "eng". The letters are not looked up anywhere, so "xyz" passes as well.
  if (primary.size() == 3) {
    const bool letters = std::all_of(primary.begin(), primary.end(), text::is_ascii_alpha);
    return letters ? primary : "und";
  }
  if (primary.size() == 2) {
    for (const auto& [code, code3] : kTwoLetter) {
      if (code == primary) return std::string(code3);
    }
  }
  // Reached by an empty tag, by primaries of other lengths such as "x", and by two-letter codes
  // the table lacks.
  return "und";
}

}  // namespace nuvex::video::postprocess
