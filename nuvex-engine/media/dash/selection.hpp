#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/media/dash/mpd.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

namespace nuvex::engine::media {

// The stream probe's list for DASH text: one row per video representation, each with the
// manifest's URL. Live, multi-period and audio-only manifests are refused.
std::expected<std::vector<StreamVariant>, records::EngineError> parse_mpd(std::string_view text,
                                                                         const url::Url& manifest_url);

// The plan of a manifest: the chosen video representation (by `selection`) as track "mp4" and
// the audio representation of the highest bandwidth as track "m4a", each present when the
// manifest has such representations. Live and multi-period manifests, protected choices and
// manifests with neither are refused. `manifest_url` is the address it was finally fetched from.
std::expected<StreamPlan, records::EngineError> select_dash_representations(const Mpd& mpd,
                                                                           const url::Url& manifest_url,
                                                                           const records::VariantSelection& selection);

}  // namespace nuvex::engine::media
