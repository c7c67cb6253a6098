// Records of stream media and of inspected media files.
#include "nuvex-engine/media/hls_variant.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

constexpr RecordEntry kMediaEntries[] = {
    record_entry<engine::media::HlsVariant>("HlsVariant"),
    record_entry<video::media::MediaFile>("MediaFile"),
};

}  // namespace

const Family& family_media() {
  static const Family f{"media", {}, kMediaEntries};
  return f;
}

}  // namespace nuvex::tools::records
