#include "nuvex-core/grabber/url_names.hpp"

#include <array>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::grabber {
namespace {

std::string decoded_last_segment(const url::Url& url) {
  if (url.has_opaque_path() || url.path_segments().empty()) return {};
  return text::to_valid_utf8(url::percent_decode(url.path_segments().back()));
}

}  // namespace

std::string url_extension(const url::Url& url) {
  const std::string segment = decoded_last_segment(url);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string::npos) return {};
  return text::ascii_lower(std::string_view(segment).substr(dot + 1));
}

bool is_page_extension(std::string_view extension) {
  static constexpr std::array<std::string_view, 8> kPages{"htm", "php", "asp", "jsp", "cgi", "html", "aspx", "shtml"};
  for (std::string_view page : kPages) {
    if (extension == page) return true;
  }
  return false;
}

std::string found_file_name(const url::Url& url) {
  std::string segment = decoded_last_segment(url);
  if (!segment.empty()) return segment;
  if (url.host_record()) return url.hostname();
  return "download";
}

}  // namespace nuvex::core::grabber
