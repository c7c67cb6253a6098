/*
 * Prepares what the job tests share: a temporary folder with media pieces, a set of tools for the
 * job, and readers for its results. make_pieces copies the fixtures under the names the tests
 * expect, and job_tools builds a client that accepts the test CA. After a run, probe turns
 * ffprobe's report into JSON, which streams_of and text_at pick apart.
 */
#include "job_pieces.hpp"

#include <algorithm>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::video::postprocess::test {

namespace fs = std::filesystem;

// Failures come back as text, so a test can print them and stop.
std::expected<Pieces, std::string> make_pieces(std::string_view name) {
  auto fixtures = testing::media_fixtures::media_fixtures();
  if (!fixtures) return std::unexpected(fixtures.error());
  auto dir = testing::fixtures::TempDir::create(name);
  if (!dir) return std::unexpected(dir.error());
  // The path is built before dir is moved into the result below; after the move, dir must not be
  // used for it.
  const fs::path pieces = dir->path() / "pieces";
  std::error_code ec;
  fs::create_directories(pieces, ec);
  Pieces out{std::move(*dir), pieces / "v.f137.mp4", pieces / "v.f140.m4a", pieces / "v.f18.mp4",
             pieces / "v.en-US.vtt", pieces / "v.pt_BR.vtt", pieces / "v.webp", pieces / "v.png"};
  // The pairs hold references, so nothing is copied, and both fixtures and out have to outlive the
  // loop. The two subtitles come from the same fixture.
  const std::pair<const fs::path&, const fs::path&> copies[] = {
      {fixtures->video_only, out.video}, {fixtures->audio_aac, out.audio}, {fixtures->muxed, out.muxed},
      {fixtures->webvtt, out.sub_en},    {fixtures->webvtt, out.sub_pt},   {fixtures->cover_png, out.cover_png}};
  for (const auto& [from, to] : copies) {
    // If the folder could not be made, that shows up here as a copy error.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return std::unexpected("copy " + from.string() + ": " + ec.message());
  }
  // The webp thumbnail is converted from the png just copied, so this has to follow the loop.
  auto webp = testing::stream_fixtures::run_ffmpeg(pieces, {"-i", out.cover_png.string(), out.thumbnail.string()});
  if (!webp) return std::unexpected(webp.error());
  return out;
}

JobTools job_tools(const std::string& sponsorblock_base, fs::path ffmpeg) {
  releases::ToolSources sources;
  sources.sponsorblock = sponsorblock_base;
  sources.ca_file = (*testing::tls::TestCa::shared())->ca_cert_path();
  JobTools out;
  out.client = std::make_unique<engine::http::HttpClient>(releases::tools_http_client(std::nullopt, true, sources).value());
  out.tools.ffmpeg = std::move(ffmpeg);
  // tools holds a plain pointer to the client that out owns, so JobTools must live as long as the
  // job. Moving JobTools keeps the pointer valid, because the client itself stays on the heap.
  out.tools.client = out.client.get();
  out.tools.sponsorblock_base = sponsorblock_base;
  return out;
}

json::Value probe(const fs::path& file) {
  auto run = testing::launchers::run_command({"ffprobe", "-v", "error", "-print_format", "json", "-show_streams",
                                              "-show_format", "-show_chapters", file.string()});
  // A failed ffprobe run gives a null value, not an error, so the caller's checks on the content
  // are what fail.
  if (!run || run->exit_code != 0) return nullptr;
  auto tree = json::parse(run->out);
  return tree ? std::move(*tree) : json::Value();
}

std::vector<json::Value> streams_of(const json::Value& report, std::string_view type) {
  std::vector<json::Value> out;
  const json::Value* streams = report.find("streams");
  if (!streams || !streams->as_array()) return out;
  for (const json::Value& stream : *streams->as_array()) {
    if (text_at(stream, {"codec_type"}) == type) out.push_back(stream);
  }
  return out;
}

// A missing key and a value that is not a string both give empty text. Numbers therefore can't be
// read this way, but ffprobe writes duration and bit_rate as strings.
std::string text_at(const json::Value& value, std::initializer_list<std::string_view> keys) {
  const json::Value* at = &value;
  for (std::string_view key : keys) {
    at = at->find(key);
    if (!at) return {};
  }
  return at->as_string() ? *at->as_string() : std::string();
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code overload, a folder that does not exist gives an empty list and no
  // exception. Directory order is unspecified, so the names are sorted to let tests compare whole
  // lists.
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace nuvex::video::postprocess::test
