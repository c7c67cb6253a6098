#include "nuvex-base/url/detail/idna_delta.hpp"

#include <optional>

#include "nuvex-base/url/detail/utf8.hpp"

namespace nuvex::url::detail {
namespace {

constexpr char32_t ignored = 0xFFFFFFFF;

// The replacement of one code point, `ignored` when it is dropped, none when unchanged.
std::optional<char32_t> newer_mapping(char32_t cp) {
  switch (cp) {
    // Default ignorable code points that became ignored (Unicode 15.1).
    case 0x115F: case 0x1160: case 0x17B4: case 0x17B5: case 0x180E: case 0x3164: case 0xFFA0:
    case 0x206A: case 0x206B: case 0x206C: case 0x206D: case 0x206E: case 0x206F:
    case 0x1D173: case 0x1D174: case 0x1D175: case 0x1D176: case 0x1D177: case 0x1D178: case 0x1D179:
    case 0x1D17A:
      return ignored;
    // Capital letters that now map to their small forms (Unicode 16.0).
    case 0x1E9E: return 0x00DF;
    case 0x04C0: return 0x04CF;
    case 0x2132: return 0x214E;
    case 0x2183: return 0x2184;
    case 0x10C7: return 0x2D27;
    case 0x10CD: return 0x2D2D;
    // CJK compatibility ideographs with corrected mappings (Unicode 16.0).
    case 0x2F868: return 0x36FC;
    case 0x2F874: return 0x5F53;
    case 0x2F91F: return 0x243AB;
    case 0x2F95F: return 0x7AEE;
    case 0x2F9BF: return 0x45D7;
    default: break;
  }
  if (cp >= 0x10A0 && cp <= 0x10C5) return cp - 0x10A0 + 0x2D00;  // Georgian Asomtavruli
  return std::nullopt;
}

}  // namespace

std::u16string apply_newer_idna_mappings(std::u16string_view domain) {
  std::u16string out;
  out.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size(); ++i) {
    char32_t cp = domain[i];
    std::size_t width = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < domain.size() && domain[i + 1] >= 0xDC00 && domain[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (domain[i + 1] - 0xDC00);
      width = 2;
    }
    auto mapped = newer_mapping(cp);
    if (!mapped) {
      out.append(domain.substr(i, width));
    } else if (*mapped != ignored) {
      append_utf16(out, *mapped);
    }
    i += width - 1;
  }
  return out;
}

}  // namespace nuvex::url::detail
