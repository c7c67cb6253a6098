#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/media/dash/mpd.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

// A BaseURL resolved against the base it inherits; none keeps the inherited base. `Dash` "bad
// BaseURL: ..." when it does not resolve.
std::expected<url::Url, records::EngineError> resolve_dash_base_url(const url::Url& inherited,
                                                                    const std::optional<std::string>& base_url);

// "first-last" (trimmed, decimal) as [first, last + 1); none when either does not read or last
// is below first.
std::optional<ByteRange> parse_dash_byte_range(std::string_view text);

// The items of one representation, in download order: the init section first when there is
// one, then its media segments, from the SegmentTemplate (timeline or @duration), the
// SegmentList or the representation's base URL alone. `period_seconds` is the period's
// duration when the manifest gives one. Template plans are capped at 200000 items.
std::expected<std::vector<PlannedSegment>, records::EngineError> build_dash_segments(
    const MpdPeriod& period, const MpdAdaptationSet& adaptation_set, const MpdRepresentation& representation,
    const url::Url& period_base, std::optional<double> period_seconds);

}  // namespace nuvex::engine::media
