#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-video/postprocess/postprocess_job.hpp"
#include "testing/fixtures/temp_dir.hpp"

// What the post-processing job tests share: downloaded pieces copied from the media fixtures
// into a folder of the test, a client for the SponsorBlock stand-in, and ffprobe's report.
namespace nuvex::video::postprocess::test {

struct Pieces {
  testing::fixtures::TempDir dir;
  std::filesystem::path video;      // H.264 only, 4 s
  std::filesystem::path audio;      // AAC, 4 s
  std::filesystem::path muxed;      // H.264 and AAC, 4 s
  std::filesystem::path sub_en;     // WebVTT
  std::filesystem::path sub_pt;     // WebVTT
  std::filesystem::path thumbnail;  // a webp picture
  std::filesystem::path cover_png;
};

std::expected<Pieces, std::string> make_pieces(std::string_view name);

// The tools of a job with Debian's ffmpeg and a client that trusts the test CA; the client
// lives with the object.
struct JobTools {
  std::unique_ptr<engine::http::HttpClient> client;
  PostprocessTools tools;
};
JobTools job_tools(const std::string& sponsorblock_base, std::filesystem::path ffmpeg = "/usr/bin/ffmpeg");

// ffprobe's JSON report of streams, format and chapters; null when it fails.
json::Value probe(const std::filesystem::path& file);
// The streams of that report with the codec_type.
std::vector<json::Value> streams_of(const json::Value& report, std::string_view type);
// A text at a path of keys ("tags", "language"), empty when absent.
std::string text_at(const json::Value& value, std::initializer_list<std::string_view> keys);

// The file names in the folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace nuvex::video::postprocess::test
