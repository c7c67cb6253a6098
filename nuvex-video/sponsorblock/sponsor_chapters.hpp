#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/records/chapter.hpp"
#include "nuvex-video/sponsorblock/sponsor_segments.hpp"

namespace nuvex::video::sponsorblock {

// "Sponsor", "Unpaid/Self Promotion", ... for the service's category ids (exact, lower case);
// any other id is its own label.
std::string sponsor_category_label(std::string_view category);

// The labels of the segments with start <= time < end, in list order.
std::vector<std::string> segment_labels_at(const std::vector<SponsorSegment>& segments, double time);

// The chapter list with every segment as a chapter of its own ("[SponsorBlock]: Sponsor", labels
// of overlapping segments joined by ", "), the video's chapters around them and untitled gaps,
// on a timeline to the duration (else the last chapter end) or the last segment end, whichever
// is later. Boundaries closer than 1 ms merge; neighbouring pieces of one source join. No
// segments: the chapters unchanged.
std::vector<records::Chapter> merge_sponsor_chapters(const std::vector<records::Chapter>& chapters,
                                                     const std::vector<SponsorSegment>& segments,
                                                     std::optional<double> duration);

}  // namespace nuvex::video::sponsorblock
