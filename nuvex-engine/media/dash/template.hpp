#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

// Fills a SegmentTemplate's @media or @initialization: $RepresentationID$ (any format ignored),
// $Number$, $Time$ and $Bandwidth$ in decimal, optionally "%0<width>d" zero-padded, "$$" for
// "$". An unclosed identifier and a bad format are `Dash` errors; another identifier is
// `Unsupported` "DASH template identifier $<name>$". Widths above 65535 count as bad formats.
std::expected<std::string, records::EngineError> expand_dash_template(std::string_view pattern,
                                                                      std::string_view representation_id,
                                                                      std::uint64_t number, std::uint64_t time,
                                                                      std::uint64_t bandwidth);

}  // namespace nuvex::engine::media
