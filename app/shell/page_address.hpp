#pragma once

#include <optional>
#include <string>
#include <string_view>

// The pages' own addresses: every window loads vandu://app/<path>, served from the page bundle.
namespace nuvex::app::shell {

inline constexpr std::string_view kPageScheme = "vandu";
inline constexpr std::string_view kPageOrigin = "vandu://app/";
inline constexpr std::string_view kMainPageAddress = "vandu://app/index.html";

// The policy every page is served with: nothing but the bundle's own files, no inline script, no
// plug-ins, no frames, no form sent anywhere. Styles may be inline (the pages set them from script); images and media
// may also be data: and blob: addresses the pages make themselves.
inline constexpr std::string_view kPageContentPolicy =
    "default-src 'self'; script-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'";

// The bundle path of a page address: what follows "vandu://app/", without query and fragment,
// percent-decoded; "index.html" for the bare origin. None for any other address and for a path
// that could leave the bundle or is not plain (a "." or ".." segment, an empty segment, a
// backslash, a NUL, a bad percent escape).
std::optional<std::string> page_path(std::string_view address);

// The MIME type of a bundle file by its extension (".js" is text/javascript); unknown ones are
// application/octet-stream.
std::string_view page_mime_type(std::string_view path);

}  // namespace nuvex::app::shell
