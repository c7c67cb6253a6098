// Feeds arbitrary bytes, as an archive file, to the xz tar reader, asking for "ffmpeg" and
// "ffprobe". Whatever the bytes, it may only write regular files of those names' staging form
// into its destination: nothing outside it, no links, no folders, and every result names a
// file it wrote there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "nuvex-video/media/tar_xz_entries.hpp"

namespace {

namespace fs = std::filesystem;

// One folder per process: "archive" beside an "out" destination inside a "cage" that must stay
// empty but for "out".
struct Place {
  fs::path root;
  Place() {
    root = fs::temp_directory_path() / ("vandu-tar-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(root / "cage" / "out");
  }
  ~Place() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Place place;
  const fs::path archive = place.root / "archive.tar.xz";
  const fs::path out = place.root / "cage" / "out";
  {
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
  }
  static const std::string wanted[] = {"ffmpeg", "ffprobe"};
  auto taken = nuvex::video::media::extract_tar_xz_entries(archive, wanted, out);
  if (taken) {
    for (const auto& [name, path] : *taken) {
      if (name != "ffmpeg" && name != "ffprobe") std::abort();
      if (path.parent_path() != out || !fs::is_regular_file(fs::symlink_status(path))) std::abort();
    }
  }
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
    ++written;
  }
  if (taken && written != taken->size()) std::abort();
  for (const auto& entry : fs::directory_iterator(place.root / "cage")) {
    if (entry.path() != out) std::abort();
  }
  std::error_code ignored;
  fs::remove_all(out, ignored);
  fs::create_directories(out);
  return 0;
}
