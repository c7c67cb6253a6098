/*
 * Loads JSON conformance data for the URL tests and makes their inputs printable. The file is read
 * into memory, its text is repaired, and the result is parsed; the repair has to come first
 * because the JSON parser rejects unpaired surrogate escapes.
 */
#include "nuvex-base/tests/url/support/wpt_data.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/fixtures/testdata.hpp"

namespace nuvex::url::testing {

namespace {

bool is_surrogate_escape(std::string_view text, std::size_t at, unsigned lo, unsigned hi) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
  unsigned value = std::stoul(std::string(text.substr(at + 2, 4)), nullptr, 16);
  return value >= lo && value <= hi;
}

// A few inputs hold unpaired surrogates, which a browser turns into U+FFFD before parsing a URL
// (and which UTF-8 cannot carry): the same replacement is made in the JSON text.
std::string replace_unpaired_surrogates(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
    } else if (is_surrogate_escape(text, i, 0xD800, 0xDBFF) && is_surrogate_escape(text, i + 6, 0xDC00, 0xDFFF)) {
      // A proper pair is two escapes of six characters; the loop's own increment adds the twelfth
      // step.
      out.append(text, i, 12);
      i += 11;
    } else if (is_surrogate_escape(text, i, 0xD800, 0xDFFF)) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

nlohmann::json load_wpt_data(std::string_view file_name) {
  const std::string path = nuvex::testing::fixtures::testdata_path(VANDU_SHARED_DIR, "wpt-url").append(file_name).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_unpaired_surrogates(text.str()));
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control
    // characters.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
    if (out.size() >= limit) {
      out += "...";
      break;
    }
  }
  return out;
}

}  // namespace nuvex::url::testing
