#pragma once

#include <vector>

#include "nuvex-video/choices/codec_family.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/format.hpp"
#include "nuvex-video/records/video_info.hpp"

// The separate audio stream a video row is paired with, and the four audio-only rows.
namespace nuvex::video::choices {

using records::Choice;
using records::Container;
using records::Format;
using records::VideoInfo;

// The best usable audio stream whose family fits the container: by language weight, not DRC,
// the family's position in the container, accelerable, bit rate. None when none fits.
const Format* audio_partner_for(const std::vector<Format>& formats, Container container);

// The best usable audio stream of exactly that family: by language weight, not DRC, accelerable,
// bit rate.
const Format* best_audio_of_family(const std::vector<Format>& formats, AudioCodecFamily family);

// What the audio rows are made from: the best usable audio stream (a known family before others),
// else the usable muxed stream with the highest audio bit rate, else none.
const Format* audio_source(const std::vector<Format>& formats);

// The four audio rows in their order (MP3, M4A, Opus, FLAC); none without an audio source.
std::vector<Choice> audio_choices(const VideoInfo& video);

}  // namespace nuvex::video::choices
