// Feeds arbitrary bytes to the two readers of untrusted media data: as a JPEG head to the EXIF
// orientation walk, and, when they parse as JSON, as an ffprobe report to parse_ffprobe_json.
// Whatever the bytes: an orientation is 1 to 8, the record is written and read back unchanged,
// and a record with a problem or of kind other offers no targets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-video/media/probe/ffprobe_model.hpp"
#include "nuvex-video/media/probe/jpeg_orientation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::media;
  const auto orientation = jpeg_exif_orientation(std::span(data, size));
  if (orientation && (*orientation < 1 || *orientation > 8)) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = nuvex::json::parse(text);
  if (!document) return 0;
  const MediaFile file = parse_ffprobe_json("/fuzz/input.mp4", size, *document, orientation);
  if ((file.problem || file.kind == MediaKind::other) && !file.targets.empty()) std::abort();
  auto written = nuvex::json::write_text(file);
  if (!written) std::abort();
  auto back = nuvex::json::read_text<MediaFile>(*written);
  if (!back) std::abort();
  // Floats round-trip by their shortest text; every other field compares exactly.
  auto again = nuvex::json::write_text(*back);
  if (!again || *again != *written) std::abort();
  return 0;
}
