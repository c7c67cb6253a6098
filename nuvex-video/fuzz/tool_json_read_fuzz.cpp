// Feeds arbitrary bytes to the reader of the video tool's info record. Whatever reads must read
// the same from a parsed tree (the text rejects a repeated top-level key that a tree cannot hold,
// so only texts that read are compared), and the record written back must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

namespace {

using namespace nuvex;
using video::tool_json::RawInfo;

// Equal but for not-a-number values, which never equal themselves: written as text both are null.
bool same_record(const RawInfo& a, const RawInfo& b) {
  auto ta = json::write_text(a);
  auto tb = json::write_text(b);
  return ta && tb && *ta == *tb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = video::tool_json::info_record_from_text(text);
  if (!record) return 0;
  auto tree = json::parse(text);
  if (tree && tree->is_object()) {
    if (!same_record(video::tool_json::info_record_from_value(std::move(*tree)), *record)) std::abort();
  }
  auto written = json::write_text(*record);
  if (!written) std::abort();
  if (!video::tool_json::info_record_from_text(*written)) std::abort();
  return 0;
}
