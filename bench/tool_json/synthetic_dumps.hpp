#pragma once

#include <string>

// The dumps the benchmark reads: what the video tool prints for a long flat playlist and for one
// video with many streams.
namespace bench_tool_json {

// A flat playlist of `entries` entries, each with its formats, thumbnails and headers.
std::string synthetic_playlist(int entries);

// One video with `formats` streams: video-only ones of several heights, rates, codecs and
// dynamic ranges, a few muxed ones, and audio ones in several codecs and languages.
std::string synthetic_video(int formats);

}  // namespace bench_tool_json
