#include "nuvex-engine/zipdir/zip_errors.hpp"

#include <array>
#include <cstddef>

namespace nuvex::engine::zipdir {

namespace {

constexpr std::array<std::string_view, 4> kDirTexts = {
    "invalid Zip archive: no end of central directory record",
    "invalid Zip archive: damaged central directory",
    "unsupported Zip archive: split over several disks",
    "unsupported Zip archive: central directory larger than 16 MiB",
};

constexpr std::array<std::string_view, 8> kEntryTexts = {
    "invalid Zip archive: bad local file header",
    "unsupported Zip archive: Password required to decrypt file",
    "unsupported Zip archive: Compression method not supported",
    "invalid Zip archive: damaged compressed data",
    "invalid Zip archive: entry longer than its stated size",
    "invalid Zip archive: entry data ends early",
    "invalid Zip archive: entry shorter than its stated size",
    "Invalid checksum",
};

}  // namespace

std::string_view error_text(ZipDirError error) { return kDirTexts.at(static_cast<std::size_t>(error)); }

std::string_view error_text(EntryError error) { return kEntryTexts.at(static_cast<std::size_t>(error)); }

}  // namespace nuvex::engine::zipdir
