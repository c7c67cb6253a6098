#pragma once

#include <optional>
#include <vector>

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-video/records/choice.hpp"

namespace nuvex::core::manager::jobs {

// The choice a video item downloads with, out of the choices a fresh probe offers (list order, the
// first match wins, a copy):
// - no stored choice: the first video choice without HDR no higher than video.preferredHeight
//   (0: any height; an unknown height passes), else the first fresh choice; none without choices;
// - the fresh choice with the stored one's id;
// - a stored audio choice: the first audio choice with its audio format (none matching none), else
//   the first audio choice, else the stored one;
// - a stored video choice: the first video choice with its HDR flag no higher than its height (a
//   stored choice without height takes any), else the first video choice, else the stored one.
std::optional<video::records::Choice> pick_choice(const std::vector<video::records::Choice>& fresh,
                                                  const std::optional<video::records::Choice>& stored,
                                                  const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
