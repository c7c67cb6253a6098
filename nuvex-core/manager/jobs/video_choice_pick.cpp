/*
 * Chooses which of a fresh probe's formats to download, falling back from an exact match to ever
 * looser ones. The lookups share one linear search that returns a copy of the first match, so the
 * order of the list decides between several candidates.
 */
#include "nuvex-core/manager/jobs/video_choice_pick.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nuvex::core::manager::jobs {

namespace {

using video::records::Choice;
using video::records::ChoiceKind;

constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

// An unknown height passes any limit; no limit (kNoLimit) passes any height.
bool within(const Choice& choice, std::uint32_t limit) { return !choice.height || *choice.height <= limit; }

template <typename Pick>
std::optional<Choice> first(const std::vector<Choice>& choices, Pick pick) {
  auto it = std::find_if(choices.begin(), choices.end(), pick);
  if (it == choices.end()) return std::nullopt;
  return *it;
}

std::optional<Choice> first_of_kind(const std::vector<Choice>& choices, ChoiceKind kind) {
  return first(choices, [&](const Choice& c) { return c.kind == kind; });
}

}  // namespace

// The answer is empty only when nothing is stored and the probe offers nothing. With a stored
// choice there is always an answer, though it may be one the fresh list lacks.
std::optional<Choice> pick_choice(const std::vector<Choice>& fresh, const std::optional<Choice>& stored,
                                  const settings::Settings& settings) {
  if (!stored) {
    if (fresh.empty()) return std::nullopt;
    const std::uint32_t preferred = settings.video.preferred_height;
    const std::uint32_t limit = preferred != 0 ? preferred : kNoLimit;
    // First in the list, not highest: with a limit of 1080, the heights 2160, 1080, 720 give 1080,
    // but 720, 1080 give 720.
    if (auto pick = first(fresh, [&](const Choice& c) { return c.kind == ChoiceKind::video && !c.hdr && within(c, limit); })) {
      return pick;
    }
    return fresh.front();
  }
  if (auto same = first(fresh, [&](const Choice& c) { return c.id == stored->id; })) return same;
  if (stored->kind == ChoiceKind::audio) {
    if (auto same = first(fresh, [&](const Choice& c) {
          return c.kind == ChoiceKind::audio && c.audio_format == stored->audio_format;
        })) {
      return same;
    }
    if (auto audio = first_of_kind(fresh, ChoiceKind::audio)) return audio;
    return stored;
  }
  // A stored 1080 choice without HDR skips a fresh 1080 HDR one and takes a 720 without it.
  if (auto near = first(fresh, [&](const Choice& c) {
        return c.kind == ChoiceKind::video && c.hdr == stored->hdr && within(c, stored->height.value_or(kNoLimit));
      })) {
    return near;
  }
  // Here both the HDR flag and the height limit are dropped, so the pick may be higher than the
  // stored choice.
  if (auto video = first_of_kind(fresh, ChoiceKind::video)) return video;
  return stored;
}

}  // namespace nuvex::core::manager::jobs
