#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/url/url.hpp"

namespace nuvex::core::grabber {

// What one page links to, as absolute URL texts in document order: `links` from anchors, areas
// and frames (http, https and ftp; fragments removed), `media` from embedded media (http and
// https, fragments kept) followed by the srcset candidates (any scheme). Duplicates stay.
struct PageLinks {
  std::vector<std::string> links;
  std::vector<std::string> media;
  bool operator==(const PageLinks&) const = default;
};

// The same lists as parsed URLs (`links` without their fragments): what the crawl works with.
struct PageUrls {
  std::vector<url::Url> links;
  std::vector<url::Url> media;
};

// Reads the links (and with `include_embedded` the media) of an HTML page whose final address is
// `page`. Relative values resolve against the first base[href] that resolves, else the page.
// Never fails: broken markup gives what the parser recovers, values that do not resolve are
// skipped.
PageLinks extract_links(std::string_view html, const url::Url& page, bool include_embedded);
PageUrls extract_link_urls(std::string_view html, const url::Url& page, bool include_embedded);

}  // namespace nuvex::core::grabber
