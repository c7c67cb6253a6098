// Feeds arbitrary bytes to the reader of the video window's answer, as the command bridge and the
// harness take it: whatever reads from text must write and read back to the same decision, and
// read the same through a value tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"

namespace {

using nuvex::core::manager::capture::VideoDecision;
namespace json = nuvex::json;

// The decision holds no operator==: its written text is its identity.
bool same(const VideoDecision& a, const VideoDecision& b) {
  auto ta = json::write_text(a);
  auto tb = json::write_text(b);
  return ta && tb && *ta == *tb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = json::read_text<VideoDecision>(text);
  if (!read) return 0;
  auto written = json::write_text(*read);
  if (!written) return 0;  // only a folder that is not UTF-8 fails
  auto back = json::read_text<VideoDecision>(*written);
  if (!back || !same(*back, *read)) std::abort();
  auto tree = json::parse(text);
  if (!tree) std::abort();
  auto via_tree = json::read_value<VideoDecision>(*tree);
  if (!via_tree || !same(*via_tree, *read)) std::abort();
  return 0;
}
