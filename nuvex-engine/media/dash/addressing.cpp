#include "nuvex-engine/media/dash/addressing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/media/dash/template.hpp"
#include "nuvex-engine/media/segment_list.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;

// A real number as an unsigned 64-bit one: negative and NaN give 0, too large the largest value.
std::uint64_t saturating_u64(double value) {
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

// The template the representation uses: the first of Period, AdaptationSet and Representation
// taken whole, each later one replacing the fields it has.
std::optional<MpdSegmentTemplate> merged_template(const MpdPeriod& period, const MpdAdaptationSet& set,
                                                  const MpdRepresentation& rep) {
  std::optional<MpdSegmentTemplate> merged;
  for (const auto* level : {&period.segment_template, &set.segment_template, &rep.segment_template}) {
    if (!*level) continue;
    if (!merged) {
      merged = **level;
      continue;
    }
    const MpdSegmentTemplate& t = **level;
    if (t.media) merged->media = t.media;
    if (t.initialization) merged->initialization = t.initialization;
    if (t.start_number) merged->start_number = t.start_number;
    if (t.end_number) merged->end_number = t.end_number;
    if (t.duration) merged->duration = t.duration;
    if (t.timescale) merged->timescale = t.timescale;
    if (t.initialization_element) merged->initialization_element = t.initialization_element;
    if (t.timeline) merged->timeline = t.timeline;
  }
  return merged;
}

// The last path segment of an expanded template when it is plain: letters, digits and "-._~" only,
// and not a dot segment. Such a segment resolves to itself, percent-encoded nowhere, so a template's
// URLs that differ only there share one resolution of the part before it.
bool is_plain_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  return std::all_of(segment.begin(), segment.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == '_' || c == '~';
  });
}

// The resolutions of a template's URLs against one base. A URL whose last segment is plain and
// whose folder part (up to its last '/', without '?' or '#') was seen before takes that folder's
// resolved text and the segment; any other URL goes through the URL parser.
class SegmentUrls {
 public:
  explicit SegmentUrls(const url::Url& base) : base_(base) {}

  std::expected<std::string, EngineError> resolve(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view folder(text.data(), cut);
    const std::string_view segment(text.data() + cut, text.size() - cut);
    const bool shareable = is_plain_segment(segment) && folder.find_first_of("?#") == std::string_view::npos;
    if (shareable && known_ && folder == folder_) return prefix_ + std::string(segment);
    if (shareable) {
      // The folder with a stand-in segment: what comes before the stand-in is the folder's text.
      auto resolved = url::Url::parse(std::string(folder) + "x", base_);
      if (resolved && resolved->href().ends_with('x') && resolved->search().empty() && resolved->hash().empty()) {
        folder_.assign(folder);
        prefix_ = resolved->href();
        prefix_.pop_back();
        known_ = true;
        return prefix_ + std::string(segment);
      }
    }
    auto resolved = url::Url::parse(text, base_);
    if (!resolved) {
      return std::unexpected(EngineError::dash(fmt::format("bad segment URL {}: {}", text, url::reason(resolved.error()))));
    }
    return resolved->href();
  }

 private:
  const url::Url& base_;
  bool known_ = false;
  std::string folder_;
  std::string prefix_;
};

class TemplateAddressing {
 public:
  TemplateAddressing(const MpdSegmentTemplate& t, const url::Url& base, std::string id, std::uint64_t bandwidth)
      : t_(t), urls_(base), id_(std::move(id)), bandwidth_(bandwidth) {}

  std::expected<std::vector<PlannedSegment>, EngineError> build(std::optional<double> period_seconds) {
    const std::uint64_t start_number = t_.start_number.value_or(1);
    // The period in timescale units, or in seconds without @timescale.
    std::optional<double> period_units = period_seconds;
    if (period_units && t_.timescale) {
      *period_units *= static_cast<double>(*t_.timescale == 0 ? 1 : *t_.timescale);
    }
    const std::optional<std::string>& init =
        t_.initialization ? t_.initialization
                          : (t_.initialization_element ? t_.initialization_element->source_url : std::nullopt);
    if (init) {
      if (auto added = append(*init, start_number, 0); !added) return std::unexpected(added.error());
    }
    if (t_.timeline) {
      if (auto built = timeline(start_number, period_units); !built) return std::unexpected(built.error());
    } else if (auto built = by_duration(start_number, period_units); !built) {
      return std::unexpected(built.error());
    }
    return std::move(items_).take();
  }

 private:
  std::expected<void, EngineError> append(std::string_view pattern, std::uint64_t number, std::uint64_t time) {
    auto expanded = expand_dash_template(pattern, id_, number, time, bandwidth_);
    if (!expanded) return std::unexpected(expanded.error());
    auto resolved = urls_.resolve(*expanded);
    if (!resolved) return std::unexpected(resolved.error());
    return items_.append(PlannedSegment{std::nullopt, std::move(*resolved), std::nullopt});
  }

  std::expected<void, EngineError> timeline(std::uint64_t number, std::optional<double> period_units) {
    std::uint64_t written = 0;  // the S entries' own counts: a lower bound of the items
    for (const MpdTimelineEntry& s : *t_.timeline) {
      const std::uint64_t repeat = s.r && *s.r > 0 ? static_cast<std::uint64_t>(*s.r) : 0;
      written = std::min<std::uint64_t>(written + std::min<std::uint64_t>(repeat, max_planned_segments) + 1,
                                        max_planned_segments);
    }
    items_.reserve(items_.size() + written);
    std::uint64_t t = 0;
    for (const MpdTimelineEntry& s : *t_.timeline) {
      if (s.t) t = *s.t;
      if (s.d == 0) return std::unexpected(EngineError::dash("SegmentTimeline entry with zero duration"));
      std::uint64_t repeat = 0;
      if (s.r && *s.r >= 0) {
        repeat = static_cast<std::uint64_t>(*s.r);
      } else if (s.r) {
        if (!period_units) return std::unexpected(EngineError::dash("open-ended SegmentTimeline without a duration"));
        const std::uint64_t end = saturating_u64(std::round(*period_units));
        const std::uint64_t span = end > t ? end - t : 0;
        const std::uint64_t count = span / s.d + (span % s.d != 0 ? 1 : 0);
        repeat = count > 0 ? count - 1 : 0;
      }
      // Each emitted item is counted against the cap, so a huge repeat count stops at it.
      for (std::uint64_t k = 0;; ++k) {
        if (auto added = append(*t_.media, number, t); !added) return added;
        t += s.d;
        number += 1;
        if (k == repeat) break;
      }
    }
    return {};
  }

  std::expected<void, EngineError> by_duration(std::uint64_t start_number, std::optional<double> period_units) {
    const std::optional<double> duration = t_.duration;
    if (!duration || !(*duration > 0)) {
      return std::unexpected(EngineError::unsupported("SegmentTemplate without @duration or SegmentTimeline"));
    }
    std::uint64_t count = 0;
    if (t_.end_number && *t_.end_number >= start_number) {
      const std::uint64_t span = *t_.end_number - start_number;
      count = span == std::numeric_limits<std::uint64_t>::max() ? span : span + 1;
    } else if (!period_units) {
      return std::unexpected(EngineError::dash("SegmentTemplate@duration without a period duration"));
    } else {
      count = saturating_u64(std::ceil(*period_units / *duration));
    }
    if (count > max_planned_segments) return std::unexpected(too_many_segments());
    items_.reserve(items_.size() + count);
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::uint64_t time = saturating_u64(static_cast<double>(k) * *duration);
      if (auto added = append(*t_.media, start_number + k, time); !added) return added;
    }
    return {};
  }

  const MpdSegmentTemplate& t_;
  SegmentUrls urls_;
  std::string id_;  // owned: the representation may have none, and then it is a made-up empty text
  std::uint64_t bandwidth_;
  SegmentList items_;
};

const MpdSegmentList* chosen_list(const MpdPeriod& period, const MpdAdaptationSet& set, const MpdRepresentation& rep) {
  if (rep.segment_list) return &*rep.segment_list;
  if (set.segment_list) return &*set.segment_list;
  if (period.segment_list) return &*period.segment_list;
  return nullptr;
}

std::expected<std::vector<PlannedSegment>, EngineError> list_addressing(const MpdSegmentList& list,
                                                                        const url::Url& base) {
  SegmentList items;
  const auto add = [&](const std::optional<std::string>& media,
                       const std::optional<std::string>& range) -> std::expected<void, EngineError> {
    const std::string& text = media ? *media : std::string();
    auto resolved = url::Url::parse(text, base);
    if (!resolved) {
      return std::unexpected(
          EngineError::dash(fmt::format("bad segment URL {}: {}", text, url::reason(resolved.error()))));
    }
    return items.append(
        PlannedSegment{range ? parse_dash_byte_range(*range) : std::nullopt, resolved->href(), std::nullopt});
  };
  if (list.initialization) {
    if (auto added = add(list.initialization->source_url, list.initialization->range); !added) {
      return std::unexpected(added.error());
    }
  }
  for (const MpdSegmentUrl& u : list.segment_urls) {
    if (auto added = add(u.media, u.media_range); !added) return std::unexpected(added.error());
  }
  if (items.size() == 0) return std::unexpected(EngineError::dash("empty SegmentList"));
  return std::move(items).take();
}

}  // namespace

std::expected<url::Url, EngineError> resolve_dash_base_url(const url::Url& inherited,
                                                           const std::optional<std::string>& base_url) {
  if (!base_url) return inherited;
  auto resolved = url::Url::parse(*base_url, inherited);
  if (!resolved) return std::unexpected(EngineError::dash(fmt::format("bad BaseURL: {}", url::reason(resolved.error()))));
  return std::move(*resolved);
}

std::optional<ByteRange> parse_dash_byte_range(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  const std::size_t dash = trimmed.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = text::parse_decimal(text::trim(trimmed.substr(0, dash)));
  const auto last = text::parse_decimal(text::trim(trimmed.substr(dash + 1)));
  if (!first || !last || *last < *first || *last == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return ByteRange{*first, *last + 1};
}

std::expected<std::vector<PlannedSegment>, EngineError> build_dash_segments(const MpdPeriod& period,
                                                                           const MpdAdaptationSet& adaptation_set,
                                                                           const MpdRepresentation& representation,
                                                                           const url::Url& period_base,
                                                                           std::optional<double> period_seconds) {
  auto set_base = resolve_dash_base_url(period_base, adaptation_set.base_url);
  if (!set_base) return std::unexpected(set_base.error());
  auto base = resolve_dash_base_url(*set_base, representation.base_url);
  if (!base) return std::unexpected(base.error());

  const std::optional<MpdSegmentTemplate> t = merged_template(period, adaptation_set, representation);
  if (t && t->media) {
    TemplateAddressing addressing(*t, *base, representation.id.value_or(""), representation.bandwidth.value_or(0));
    return addressing.build(period_seconds);
  }
  if (const MpdSegmentList* list = chosen_list(period, adaptation_set, representation)) {
    return list_addressing(*list, *base);
  }
  return std::vector<PlannedSegment>{{std::nullopt, base->href(), std::nullopt}};
}

}  // namespace nuvex::engine::media
