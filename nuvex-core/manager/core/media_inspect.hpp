#pragma once

#include <filesystem>
#include <vector>

#include "nuvex-video/media/probe/media_file.hpp"

// The Core's inspection of the files the tools window lists.
namespace nuvex::core::manager::core {

class Core;

// One record per path, in the order of the paths (duplicates kept); it never fails. Paths without
// a media extension get the basic record with their length (0 when it cannot be read) and touch
// no tool. When some path has one, the converter is made ready once per call (`ensure_ffmpeg`:
// installed when missing); when that fails, every media path gets its extension's kind and
// `converter`, and the next call tries again. Otherwise each media path is inspected by the video
// tools; an error there becomes the basic record with the classified problem. Blocking; the
// shutdown stops a running install or probe.
std::vector<video::media::MediaFile> media_inspect(Core& core, const std::vector<std::filesystem::path>& paths);

}  // namespace nuvex::core::manager::core
