/*
 * Holds the built-in categories with their file extensions as compile-time tables. The rows refer
 * to the extension arrays without copying them, and the two functions hand out either a view of
 * the rows or freshly built store records.
 */
#include "nuvex-core/manager/placement/builtin_categories.hpp"

#include <array>

namespace nuvex::core::manager::placement {
namespace {

using namespace std::string_view_literals;

// The sv suffix makes the elements string views, and the array's length is deduced from the list,
// so an extension can be added without changing a count. Entries are written in lower case without
// a dot.
constexpr std::array kVideo = {"3gp"sv, "asf"sv, "avi"sv, "flv"sv, "m2ts"sv, "m4v"sv, "mkv"sv,
                               "mov"sv, "mp4"sv, "mpe"sv, "mpeg"sv, "mpg"sv, "ogv"sv, "qt"sv,
                               "rm"sv,  "rmvb"sv, "ts"sv, "vob"sv, "webm"sv, "wmv"sv};
constexpr std::array kMusic = {"aac"sv, "aif"sv, "aiff"sv, "alac"sv, "ape"sv, "flac"sv, "m4a"sv, "mid"sv,
                               "mp3"sv, "mpa"sv, "oga"sv,  "ogg"sv,  "opus"sv, "ra"sv, "wav"sv, "wma"sv};
constexpr std::array kDocuments = {"csv"sv, "doc"sv, "docx"sv, "epub"sv, "md"sv,  "odp"sv, "ods"sv,
                                   "odt"sv, "pdf"sv, "pps"sv,  "ppt"sv,  "pptx"sv, "rtf"sv, "txt"sv,
                                   "xls"sv, "xlsx"sv, "xps"sv};
constexpr std::array kPrograms = {"apk"sv, "appimage"sv, "bin"sv, "deb"sv, "dmg"sv,  "exe"sv, "flatpak"sv, "jar"sv,
                                  "msi"sv, "msix"sv,     "msu"sv, "pkg"sv, "rpm"sv, "run"sv, "snap"sv};
// No extension stands in two of these lists. If one did, pick_category would choose whichever
// category comes first in the list it is given.
constexpr std::array kCompressed = {"7z"sv,  "ace"sv, "arj"sv, "bz2"sv, "cab"sv, "gz"sv,  "gzip"sv, "img"sv,
                                    "iso"sv, "lz"sv,  "lzh"sv, "lzma"sv, "r00"sv, "r01"sv, "rar"sv,  "sit"sv,
                                    "sitx"sv, "tar"sv, "tbz"sv, "tgz"sv, "txz"sv, "xz"sv,  "z"sv,    "zip"sv,
                                    "zst"sv};
constexpr std::array kImages = {"avif"sv, "bmp"sv, "gif"sv, "heic"sv, "ico"sv, "jpeg"sv, "jpg"sv,
                                "png"sv,  "psd"sv, "raw"sv, "svg"sv,  "tif"sv, "tiff"sv, "webp"sv};

// The size is fixed at 7, so a further row needs it raised. The last row has no extensions and can
// never claim a name by one; pick_category falls back to its id instead.
constexpr std::array<helpers::BuiltinCategoryRow, 7> kRows = {{
    {"video", "Video", "cat-video", kVideo},
    {"music", "Music", "cat-music", kMusic},
    {"documents", "Documents", "cat-documents", kDocuments},
    {"programs", "Programs", "cat-programs", kPrograms},
    {"compressed", "Compressed", "cat-compressed", kCompressed},
    {"images", "Images", "cat-images", kImages},
    {kOtherCategoryId, "Other", "cat-other", {}},
}};

}  // namespace

// The span stays valid for the whole run, as the table has static storage.
std::span<const helpers::BuiltinCategoryRow> builtin_category_rows() { return kRows; }

// Each call builds a new vector, which the caller may change without touching the table.
std::vector<store::Category> builtin_categories() { return helpers::builtin_category_record(kRows); }

}  // namespace nuvex::core::manager::placement
