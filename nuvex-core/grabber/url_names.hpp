#pragma once

#include <string>
#include <string_view>

namespace nuvex::url {
class Url;
}

// What a crawl reads from a URL's last path segment.
namespace nuvex::core::grabber {

// The extension of the URL's last path segment, percent-decoded (invalid UTF-8 replaced), in
// ASCII lower case: the text after its last "."; empty without a "." or with one at the end,
// and for a URL without a hierarchical path. The query does not count.
std::string url_extension(const url::Url& url);

// Whether the extension names a web page: "htm", "php", "asp", "jsp", "cgi", "html", "aspx",
// "shtml".
bool is_page_extension(std::string_view extension);

// The name of a found file: its URL's last path segment, percent-decoded (invalid UTF-8
// replaced); when that is empty the host text; without a host "download". Not cleaned for a
// file system: the download step does that.
std::string found_file_name(const url::Url& url);

}  // namespace nuvex::core::grabber
