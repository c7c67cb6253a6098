/*
 * Turns a response body of unknown encoding into valid UTF-8. decode_body_text picks the encoding,
 * first from a byte-order mark, then from the Content-Type's charset by way of charset_label and
 * the label table, and last UTF-8. decode_as then decodes, using ICU for most encodings and local
 * code for UTF-8, "replacement" and "x-user-defined". The table is the one piece of shared state;
 * it is built on first use and constant afterwards.
 */
#include "nuvex-video/releases/body_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::video::releases {
namespace {

// One row of the table. Labels must be written in lower case, because a lookup lowers only the
// label it is given. A null `icu` must never reach through_icu, so decode_as has to handle such a
// row by name first.
struct Encoding {
  std::string_view name;  // the standard's name
  const char* icu;        // the ICU converter that decodes it
  std::vector<std::string_view> labels;
};

// The encodings of the WHATWG Encoding Standard with their labels. "replacement" and
// "x-user-defined" have no converter and are decoded here.
const std::vector<Encoding>& encodings() {
  // Built once, on the first call, and never changed, so pointers to rows and views of their names
  // stay valid for as long as the table lives. UTF-8 has to stay the first row: encoding_named
  // falls back to it.
  static const std::vector<Encoding> table = {
      {"UTF-8", "UTF-8", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
      {"IBM866", "ibm-866", {"866", "cp866", "csibm866", "ibm866"}},
      {"ISO-8859-2", "ISO-8859-2",
       {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
        "latin2"}},
      {"ISO-8859-3", "ISO-8859-3",
       {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
        "latin3"}},
      {"ISO-8859-4", "ISO-8859-4",
       {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
        "latin4"}},
      {"ISO-8859-5", "ISO-8859-5",
       {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
        "iso_8859-5:1988"}},
      {"ISO-8859-6", "ISO-8859-6",
       {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
        "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
      {"ISO-8859-7", "ISO-8859-7",
       {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
        "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
      {"ISO-8859-8", "ISO-8859-8",
       {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8",
        "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
      {"ISO-8859-8-I", "ISO-8859-8", {"csiso88598i", "iso-8859-8-i", "logical"}},
      {"ISO-8859-10", "ISO-8859-10",
       {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
      {"ISO-8859-13", "ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
      {"ISO-8859-14", "ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
      {"ISO-8859-15", "ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
      {"ISO-8859-16", "ISO-8859-16", {"iso-8859-16"}},
      {"KOI8-R", "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
      {"KOI8-U", "KOI8-U", {"koi8-ru", "koi8-u"}},
      {"macintosh", "macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
      {"windows-874", "windows-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
      {"windows-1250", "windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
      {"windows-1251", "windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
      {"windows-1252", "windows-1252",
       {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
        "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
        "x-cp1252"}},
      {"windows-1253", "windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
      {"windows-1254", "windows-1254",
       {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
        "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
      {"windows-1255", "windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
      {"windows-1256", "windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
      {"windows-1257", "windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
      {"windows-1258", "windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
      {"x-mac-cyrillic", "x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
      {"GBK", "GBK",
       {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
      {"gb18030", "gb18030", {"gb18030"}},
      {"Big5", "Big5", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"EUC-JP", "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
      {"ISO-2022-JP", "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
      {"Shift_JIS", "Shift_JIS",
       {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
      {"EUC-KR", "EUC-KR",
       {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
        "ksc_5601", "windows-949"}},
      {"replacement", nullptr,
       {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
      {"UTF-16BE", "UTF-16BE", {"unicodefffe", "utf-16be"}},
      {"UTF-16LE", "UTF-16LE",
       {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
      {"x-user-defined", nullptr, {"x-user-defined"}},
  };
  return table;
}

// Maps a label to its row by exact comparison after lowering: "Latin1" becomes "latin1" and finds
// windows-1252. An empty or unknown label gives null.
const Encoding* encoding_for_label(std::string_view label) {
  const std::string lowered = text::ascii_lower(label);
  for (const Encoding& encoding : encodings()) {
    for (const std::string_view known : encoding.labels) {
      if (known == lowered) return &encoding;
    }
  }
  return nullptr;
}

// Looks up by standard name, case included, unlike the label search. The names passed in here come
// from the table or are spelled as in it, so the UTF-8 fallback only gives the function a result
// on every path.
const Encoding& encoding_named(std::string_view name) {
  for (const Encoding& encoding : encodings()) {
    if (encoding.name == name) return encoding;
  }
  return encodings().front();
}

// Strips five ASCII blanks from both ends. The result is a view into the caller's text and becomes
// empty when there is nothing but blanks.
std::string_view trim_blanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The charset parameter's value, unquoted.
std::optional<std::string_view> charset_label(std::string_view content_type) {
  // Starting at the first semicolon skips the media type itself. In `text/html; charset="Latin1"`
  // that is index 9, the parameter is `charset="Latin1"` and the result is `Latin1`.
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    // For the last parameter `next` is npos, and substr then takes all that remains.
    std::string_view parameter = trim_blanks(rest.substr(0, next));
    const std::size_t equals = parameter.find('=');
    // The first charset parameter decides, even if its value turns out to be an unknown label;
    // later ones are not looked at.
    if (equals != std::string_view::npos && text::ascii_iequal(trim_blanks(parameter.substr(0, equals)), "charset")) {
      std::string_view value = trim_blanks(parameter.substr(equals + 1));
      // The size test keeps a lone quote, which is both front and back, from being cut to a
      // negative length.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
    // `next` counts from the start of `rest`, so it is moved back to a position in content_type.
    // In "a;b=1;charset=x" the first semicolon is at 1 and `next` is 3, giving 1 + 1 + 3 = 5.
    semicolon = next == std::string_view::npos ? std::string_view::npos : semicolon + 1 + next;
  }
  return std::nullopt;
}

// Every byte that does not decode becomes one U+FFFD (ICU's own substitute may be U+001A).
void replace_with_fffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                       UErrorCode* error) {
  // The reasons up to UCNV_IRREGULAR report undecodable input; those above it are notices about
  // the converter, for which nothing may be written.
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  // ICU enters with the conversion error already set. It has to be cleared before the write, since
  // ICU calls do nothing when handed a failure, and conversion would stop at this byte.
  static const UChar kReplacement = 0xFFFD;
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// Lets unique_ptr close the converter on every return path of through_icu.
struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Decodes in two steps, bytes to UTF-16 and UTF-16 to UTF-8. Nothing is returned if ICU lacks the
// converter or a step fails; malformed input alone is no failure, because the callback replaces
// it.
std::optional<std::string> through_icu(const char* name, std::string_view body) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return std::nullopt;
  // Must be installed before converting, or ICU's default substitution would be used.
  ucnv_setToUCallBack(converter.get(), replace_with_fffd, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // A byte gives at most two UTF-16 units; a converter may flush one more at the end.
  std::u16string units(body.size() * 2 + 4, u'\0');
  const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()),
                                       static_cast<int32_t>(units.size()), body.data(),
                                       static_cast<int32_t>(body.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // The buffer was sized for the worst case; this cuts it to the units actually written.
  units.resize(static_cast<std::size_t>(length));
  std::string out;
  int32_t needed = 0;
  status = U_ZERO_ERROR;
  // A first pass without a destination only measures the UTF-8 length. Unpaired surrogates count
  // as U+FFFD, just as in the second pass, so both lengths agree.
  u_strToUTF8WithSub(nullptr, 0, &needed, reinterpret_cast<const UChar*>(units.data()), length, 0xFFFD, nullptr,
                     &status);
  // Overflow is the expected outcome of measuring any text that is not empty.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(needed));
  // The overflow left in `status` would make the next ICU call return at once.
  status = U_ZERO_ERROR;
  // The capacity is exactly `needed`, with no room for a terminator. ICU reports that as a
  // warning, which U_FAILURE does not count, and std::string keeps its own terminator.
  u_strToUTF8WithSub(out.data(), needed, nullptr, reinterpret_cast<const UChar*>(units.data()), length, 0xFFFD,
                     nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::string decode_as(const Encoding& encoding, std::string_view body) {
  if (encoding.name == "UTF-8") return text::to_valid_utf8(body);
  // Nothing of the content is decoded: a body of any length above zero becomes a single U+FFFD.
  if (encoding.name == "replacement") return body.empty() ? std::string() : std::string("\uFFFD");
  if (encoding.name == "x-user-defined") {
    std::string out;
    for (const char c : body) {
      const auto byte = static_cast<unsigned char>(c);
      // ASCII stays as it is, and the upper half moves to the private use area: 0x80 becomes
      // U+F780 and 0xFF becomes U+F7FF.
      text::append_utf8(out, byte < 0x80 ? char32_t(byte) : char32_t(0xF780 + byte - 0x80));
    }
    return out;
  }
  // If ICU cannot do the job, the body is read as UTF-8 with repairs, so the caller still gets
  // valid text.
  if (auto decoded = through_icu(encoding.icu, body)) return std::move(*decoded);
  return text::to_valid_utf8(body);
}

}  // namespace

std::optional<std::string_view> charset_encoding(std::string_view content_type) {
  const auto label = charset_label(content_type);
  if (!label) return std::nullopt;
  const Encoding* encoding = encoding_for_label(*label);
  if (encoding == nullptr) return std::nullopt;
  // The view points at the table's name, not into content_type, so it may outlive the argument.
  return encoding->name;
}

std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type) {
  // The marks are tested before the header is looked at, so they win over a charset that says
  // otherwise. Each is cut off here and never appears in the text.
  if (body.starts_with("\xEF\xBB\xBF")) return decode_as(encoding_named("UTF-8"), body.substr(3));
  if (body.starts_with("\xFF\xFE")) return decode_as(encoding_named("UTF-16LE"), body.substr(2));
  if (body.starts_with("\xFE\xFF")) return decode_as(encoding_named("UTF-16BE"), body.substr(2));
  const auto name = content_type ? charset_encoding(*content_type) : std::nullopt;
  return decode_as(encoding_named(name.value_or("UTF-8")), body);
}

}  // namespace nuvex::video::releases
