#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// Stand-ins for ffmpeg where the real one cannot be steered: the /bin/sh programs of
// testing/fake_tools/ffmpeg/, each named for its behaviour (its first lines say what it does):
// "error-lines", "error-flood", "exit-code", "hang-after-progress", "count-runs",
// "encoders-without-libvorbis", "output-size", "progress-gate", "listing-without-libvpx-vp9",
// "progress-then-hang", "size-list".
namespace nuvex::testing::fake_tools {

// A copy of the named stand-in in `folder` (a file named like it, mode 0755), so that the files
// it keeps beside itself ("<copy>.runs", "<copy>.fail", "<copy>.size") belong to one test.
std::expected<std::filesystem::path, std::string> install_fake_ffmpeg(std::string_view behaviour,
                                                                      const std::filesystem::path& folder);

}  // namespace nuvex::testing::fake_tools
