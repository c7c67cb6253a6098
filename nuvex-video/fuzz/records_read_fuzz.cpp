// Feeds arbitrary bytes to the clock-time parser and to the readers of the video records. A
// clock time is never negative; whatever a record reads from text must write and read back to the
// same record, and read the same through a value tree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/records/clock_time.hpp"
#include "nuvex-video/records/media_info.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"

namespace {

using namespace nuvex;

template <typename T>
void round_trip(std::string_view text) {
  auto r = json::read_text<T>(text);
  if (!r) return;
  auto written = json::write_text(*r);
  if (!written) return;  // only a path that is not UTF-8 fails
  auto back = json::read_text<T>(*written);
  if (!back || !(*back == *r)) std::abort();
  auto tree = json::parse(text);
  if (!tree) std::abort();
  auto via_tree = json::read_value<T>(*tree);
  if (!via_tree || !(*via_tree == *r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto s = video::records::parse_clock_time(text); s && !(*s >= 0)) std::abort();
  round_trip<video::records::Probe>(text);
  round_trip<video::records::MediaInfo>(text);
  round_trip<video::records::OutputOptions>(text);
  round_trip<video::records::RequestContext>(text);
  return 0;
}
