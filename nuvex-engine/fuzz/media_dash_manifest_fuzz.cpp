// Feeds arbitrary bytes to the DASH side of stream media: the manifest reader, the probe's list,
// the representation choice with its segment addressing, and the template, byte-range and
// duration readers. Nothing may crash; no track passes its item cap; every range has
// start < end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-engine/media/dash/addressing.hpp"
#include "nuvex-engine/media/dash/iso_duration.hpp"
#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/dash/template.hpp"
#include "nuvex-engine/media/segment_list.hpp"

using namespace nuvex::engine::media;
namespace vs = nuvex::engine::records::variant_selection;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const auto base = nuvex::url::Url::parse("https://cdn.example/dash/show.mpd").value();

  (void)expand_dash_template(input, "v", 1, 2, 3);
  if (auto range = parse_dash_byte_range(input); range && range->end <= range->start) std::abort();
  (void)parse_iso_duration(input);

  (void)parse_mpd(input, base);
  auto mpd = read_mpd(input);
  if (!mpd) return 0;
  for (const nuvex::engine::records::VariantSelection& selection :
       {nuvex::engine::records::VariantSelection{vs::Best{}}, nuvex::engine::records::VariantSelection{vs::MaxHeight{480}},
        nuvex::engine::records::VariantSelection{vs::Index{0}}}) {
    auto plan = select_dash_representations(*mpd, base, selection);
    if (!plan) continue;
    if (plan->tracks.empty() || plan->tracks.size() > 2) std::abort();
    for (const TrackPlan& track : plan->tracks) {
      if (track.segments.size() > max_planned_segments) std::abort();
      for (const PlannedSegment& s : track.segments) {
        if (s.key || (s.range && s.range->end <= s.range->start)) std::abort();
      }
    }
  }
  return 0;
}
