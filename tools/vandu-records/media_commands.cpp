// Records of stream media.
#include "nuvex-engine/media/hls_variant.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

constexpr RecordEntry kMediaEntries[] = {
    record_entry<engine::media::HlsVariant>("HlsVariant"),
};

}  // namespace

const Family& family_media() {
  static const Family f{"media", {}, kMediaEntries};
  return f;
}

}  // namespace nuvex::tools::records
