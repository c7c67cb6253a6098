// The post-processing job with Debian's ffmpeg on pieces made from the media fixtures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <thread>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "support/job_pieces.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

namespace nuvex::video::postprocess {
namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using progress::YtdlpProgress;
using records::AudioFormat;
using records::Container;
using testing::sponsorblock::SponsorBlockStandIn;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kVideoId = "vid-e2e-1";

// The name is the last part of the path, so an error that quotes a piece's name matches the file
// on disk.
PostFile piece(PostFileRole role, const fs::path& path, std::optional<std::string> language = std::nullopt) {
  return PostFile{path.filename().string(), path, std::move(language), std::nullopt, role};
}

// Gives one string for either result, so a failed assertion prints the error message, and a test
// that expects an error can compare its text directly.
std::string outcome(const std::expected<fs::path, VideoError>& result) {
  return result ? result->string() : result.error().message();
}

// Looks for the job's working files: the converted cover, the metadata file and the temporary
// output. The marks are matched anywhere in a name, so the stem before them does not matter. A
// folder that can't be read gives false, because names_in then returns an empty list.
bool has_leftovers(const fs::path& folder) {
  for (const std::string& name : test::names_in(folder)) {
    if (name.find(".cover.jpg") != std::string::npos || name.find(".vandumeta.txt") != std::string::npos ||
        name.find(".vandutmp.") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Runs the whole path through VideoTools with the real ffmpeg: separate video and audio, two
// subtitles, a cover, chapters, tags and a sponsor lookup go into one mp4. The checks then cover
// the streams, the files beside the output, the request sent and the progress records.
TEST(PostprocessJob, JoinsEveryPieceIntoOneMp4ThroughTheVideoTools) {
  auto pieces = test::make_pieces("postprocess-e2e");
  ASSERT_TRUE(pieces) << pieces.error();
  auto service = SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  (*service)->add_segments(kVideoId, {SponsorBlockStandIn::segment(1, 2)});

  auto sources = releases::with_sponsorblock_url({}, (*service)->base(), (*service)->ca_file());
  ASSERT_TRUE(sources) << sources.error();
  tools::VideoConfig config;
  config.ffmpeg_path = "/usr/bin/ffmpeg";
  auto video_tools = service::VideoTools::create(pieces->dir / "tools", config, {.sources = *sources});

  PostArgs args;
  args.duration = 4;
  args.output = pieces->dir / "out" / "Talk.mp4";
  args.files = {piece(PostFileRole::video, pieces->video), piece(PostFileRole::audio, pieces->audio),
                piece(PostFileRole::subtitle, pieces->sub_en, "en-US"),
                piece(PostFileRole::subtitle, pieces->sub_pt, "pt_BR"),
                piece(PostFileRole::thumbnail, pieces->thumbnail)};
  // The sponsor segment from 1 to 2 crosses the border at 1.5. The expected result is A=B from 0
  // to 1, the sponsor from 1 to 2 and Rest from 2 to 4. The equals sign is a special character in
  // ffmpeg's metadata format, so the title survives only if it is escaped.
  args.chapters = {{0, 1.5, "A=B"}, {1.5, 4, "Rest"}};
  args.sponsor_query = sponsorblock::SponsorQuery{kVideoId, {"sponsor"}};
  args.metadata = PostMetadata{.title = "Talk"};
  // Embedding and writing are separate choices: with both on, each subtitle and the cover end up
  // inside the mp4 and also as files beside it.
  args.embed_subtitles = args.embed_thumbnail = args.embed_chapters = true;
  args.write_subtitles = args.write_thumbnail = args.remove_inputs = true;
  args.container = Container::mp4;

  // The job gets a plain pointer to the sender, so the sender has to stay alive until postprocess
  // returns.
  auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
  const auto result = video_tools->postprocess(args, &sender);
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_EQ(*result, args.output);

  const json::Value report = test::probe(args.output);
  const auto videos = test::streams_of(report, "video");
  // The second video stream is the cover, which mp4 stores as a video stream marked attached_pic.
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(test::text_at(videos[0], {"codec_name"}), "h264");
  // The number is read by hand because text_at returns text only for string values. Both lookups
  // can give null, and the assertion below stops the test before such a pointer is used.
  const json::Value* attached = videos[1].find("disposition") ? videos[1].find("disposition")->find("attached_pic") : nullptr;
  ASSERT_TRUE(attached && attached->as_u64());
  EXPECT_EQ(*attached->as_u64(), 1u);
  const auto audios = test::streams_of(report, "audio");
  ASSERT_EQ(audios.size(), 1u);
  EXPECT_EQ(test::text_at(audios[0], {"codec_name"}), "aac");
  const auto subtitles = test::streams_of(report, "subtitle");
  ASSERT_EQ(subtitles.size(), 2u);
  EXPECT_EQ(test::text_at(subtitles[0], {"codec_name"}), "mov_text");
  EXPECT_EQ(test::text_at(subtitles[0], {"tags", "language"}), "eng");
  EXPECT_EQ(test::text_at(subtitles[1], {"tags", "language"}), "por");
  EXPECT_EQ(test::text_at(report, {"format", "tags", "title"}), "Talk");
  std::vector<std::string> titles;
  for (const json::Value& chapter : *report.find("chapters")->as_array()) titles.push_back(test::text_at(chapter, {"tags", "title"}));
  // An exact comparison also catches a chapter that was split wrongly or left as an empty remnant
  // around the segment.
  EXPECT_EQ(titles, (std::vector<std::string>{"A=B", "[SponsorBlock]: Sponsor", "Rest"}));

  const fs::path out = args.output.parent_path();
  // The files beside the output keep the language tags as given, en-US and pt_BR, though the
  // streams inside say eng and por. The webp thumbnail is written as a jpg. The list is sorted by
  // names_in, so its order is fixed.
  EXPECT_EQ(test::names_in(out), (std::vector<std::string>{"Talk.en-US.vtt", "Talk.jpg", "Talk.mp4", "Talk.pt_BR.vtt"}));
  EXPECT_FALSE(has_leftovers(out));
  // The five pieces named in args.files are gone. The muxed file and the png were made by
  // make_pieces but never handed to the job, so they must remain.
  EXPECT_EQ(test::names_in(pieces->dir / "pieces"), (std::vector<std::string>{"v.f18.mp4", "v.png"}));

  // The service saw the hash prefix and the categories, never the id.
  const auto requests = (*service)->requests();
  ASSERT_EQ(requests.size(), 1u);
  // The path carries the first four hex digits of the id's SHA-256.
  EXPECT_EQ(requests[0].path, "/api/skipSegments/" + testing::fixtures::sha256_hex(kVideoId).substr(0, 4));
  EXPECT_THAT(requests[0].target, Not(HasSubstr(kVideoId)));
  EXPECT_EQ(requests[0].user_agent, "VANDU/1.0.9 (nuvex-video)");

  // The job has returned, so try_recv can drain the channel without waiting.
  std::vector<YtdlpProgress> records;
  while (auto record = receiver.try_recv()) records.push_back(std::move(*record));
  ASSERT_GE(records.size(), 2u);
  // The records open with the merging stage and close with 100 percent, the final file name and no
  // postprocessor.
  EXPECT_EQ(records.front().stage, progress::YtdlpStage::Merging);
  EXPECT_EQ(records.back().percent, 100.0);
  EXPECT_EQ(records.back().filename, args.output.string());
  EXPECT_FALSE(records.back().postprocessor);
}

// Covers two refusals that come back as errors from postprocess: no ffmpeg to be found, and a
// proxy with a scheme the client can't use.
TEST(PostprocessJob, TheVideoToolsNeedFfmpegAndAUsableProxy) {
  auto pieces = test::make_pieces("postprocess-tools");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  args.output = pieces->dir / "out.mp4";
  args.files = {piece(PostFileRole::muxed, pieces->muxed)};
  auto empty_path = std::make_shared<platform::FakeEnvironment>();
  // PATH names a folder that was never made, so an ffmpeg installed on the machine can't be found
  // and hide the error.
  empty_path->set("PATH", (pieces->dir / "no-tools").string());
  auto without = service::VideoTools::create(pieces->dir / "tools", {}, {.environment = empty_path});
  const auto missing = without->postprocess(args, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "ffmpeg is not available (install it or set a custom path)");

  tools::VideoConfig config;
  // The ffmpeg path is valid here, which leaves the proxy as the cause of the error. The last
  // check shows that no output was made.
  config.ffmpeg_path = "/usr/bin/ffmpeg";
  config.proxy = "ftp://127.0.0.1:21";
  auto proxied = service::VideoTools::create(pieces->dir / "tools", config);
  const auto refused = proxied->postprocess(args, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<VideoError::Http>()) << refused.error().message();
  EXPECT_FALSE(fs::exists(args.output));
}

// Language tags become part of a file name, so tags with path separators must not choose the
// folder.
TEST(PostprocessJob, AHostileSubtitleLanguageNamesNoPathOutsideTheOutputFolder) {
  auto pieces = test::make_pieces("postprocess-language");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  args.output = pieces->dir / "out" / "clip.mkv";
  args.files = {piece(PostFileRole::muxed, pieces->muxed), piece(PostFileRole::subtitle, pieces->sub_en, "../x"),
                piece(PostFileRole::subtitle, pieces->sub_pt, "a/../../b")};
  args.write_subtitles = true;
  args.remove_inputs = false;
  args.container = Container::mkv;
  const auto tools = test::job_tools("https://127.0.0.1:9");
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << outcome(result);
  // Both tags are replaced by und. The two subtitles therefore share one name, and a single
  // subtitle file stands beside the output.
  EXPECT_EQ(test::names_in(pieces->dir / "out"), (std::vector<std::string>{"clip.mkv", "clip.und.vtt"}));
  // These names and the count below look for files that the raw tags could have placed elsewhere.
  // An entry that escaped into the top folder would raise its count above two.
  EXPECT_FALSE(fs::exists(pieces->dir / "x.vtt"));
  EXPECT_FALSE(fs::exists(pieces->dir / "clip.x.vtt"));
  EXPECT_EQ(test::names_in(pieces->dir.path()).size(), 2u);  // out and pieces
}

TEST(PostprocessJob, ASectionCutWithLibx264LastsItsLength) {
  auto pieces = test::make_pieces("postprocess-cut");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  args.duration = 3;
  // Takes 3 seconds starting at 0.5 in both the video and the audio. A copied video stream can
  // start only at a key frame, so an exact start and length need an encode.
  args.section = SectionCut{3, 0.5, 0.5};
  args.output = pieces->dir / "cut.mp4";
  args.files = {piece(PostFileRole::video, pieces->video), piece(PostFileRole::audio, pieces->audio)};
  const auto tools = test::job_tools("https://127.0.0.1:9");
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << outcome(result);
  const json::Value report = test::probe(args.output);
  const double duration = std::stod(test::text_at(report, {"format", "duration"}));
  // Audio and video frames have fixed lengths and seldom end exactly at 3 seconds, so the length
  // is compared with a margin of 0.1.
  EXPECT_NEAR(duration, 3.0, 0.1);
  EXPECT_EQ(test::text_at(test::streams_of(report, "video").at(0), {"codec_name"}), "h264");
}

// The webm cut would need the VP9 encoder. The fake ffmpeg lists its encoders without libvpx-vp9,
// and the job is expected to copy the video and not to fail.
TEST(PostprocessJob, AWebmCutWithoutLibvpxVp9IsCopied) {
  auto pieces = test::make_pieces("postprocess-webm-cut");
  ASSERT_TRUE(pieces) << pieces.error();
  auto fake = testing::fake_tools::install_fake_ffmpeg("listing-without-libvpx-vp9", pieces->dir.path());
  ASSERT_TRUE(fake) << fake.error();
  PostArgs args;
  args.section = SectionCut{2, 1, 1};
  args.output = pieces->dir / "cut.webm";
  args.container = Container::webm;
  args.files = {piece(PostFileRole::muxed, pieces->muxed)};
  const auto tools = test::job_tools("https://127.0.0.1:9", *fake);
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << outcome(result);
  // The fake writes the arguments it was given to a file beside itself, one on each line. If that
  // file were absent, the list would be empty and the check for -ss would fail.
  std::ifstream logged(fake->string() + ".args");
  std::vector<std::string> run;
  for (std::string line; std::getline(logged, line);) run.push_back(line);
  EXPECT_THAT(run, Contains("-ss"));
  // A video encoder for the cut would be given as -c:v:0, so its absence means the stream is
  // copied, while -ss shows that the cut is still made.
  EXPECT_THAT(run, Not(Contains("-c:v:0")));
  EXPECT_THAT(run, Contains("webm"));
}

// The codec is the name ffprobe reports, and cover tells whether a cover is expected in that
// format.
struct AudioRow {
  AudioFormat format;
  const char* extension;
  const char* codec;
  bool cover;
};

// The row's name in test output.
void PrintTo(const AudioRow& row, std::ostream* out) { *out << row.extension; }

class AudioShape : public ::testing::TestWithParam<AudioRow> {};

TEST_P(AudioShape, CodecAndCover) {
  const AudioRow row = GetParam();
  auto pieces = test::make_pieces("postprocess-audio");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  // The source codec is given as AAC, so the m4a row can copy the stream while the other formats
  // have to encode it.
  args.audio_extract = AudioExtract{"mp4a.40.2"};
  args.audio_format = row.format;
  args.embed_thumbnail = true;
  args.output = pieces->dir / (std::string("song.") + row.extension);
  // The video piece is passed along with the audio, so the test also shows that its picture stream
  // does not reach the audio file.
  args.files = {piece(PostFileRole::video, pieces->video), piece(PostFileRole::audio, pieces->audio),
                piece(PostFileRole::thumbnail, pieces->cover_png)};
  args.remove_inputs = false;
  const auto tools = test::job_tools("https://127.0.0.1:9");
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << outcome(result);
  const json::Value report = test::probe(args.output);
  const auto audios = test::streams_of(report, "audio");
  ASSERT_EQ(audios.size(), 1u);
  EXPECT_EQ(test::text_at(audios[0], {"codec_name"}), row.codec);
  // ffprobe reports an embedded cover as a video stream. One such stream means the cover is there,
  // and opus and wav must have none even though embed_thumbnail is set.
  EXPECT_EQ(test::streams_of(report, "video").size(), row.cover ? 1u : 0u);
  if (row.format == AudioFormat::m4a) {
    // Copied, not encoded again: the same audio bytes as the piece's.
    const json::Value source = test::probe(pieces->audio);
    EXPECT_EQ(test::text_at(audios[0], {"bit_rate"}), test::text_at(test::streams_of(source, "audio").at(0), {"bit_rate"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioShape,
                         ::testing::Values(AudioRow{AudioFormat::mp3, "mp3", "mp3", true},
                                           AudioRow{AudioFormat::m4a, "m4a", "aac", true},
                                           AudioRow{AudioFormat::opus, "opus", "opus", false},
                                           AudioRow{AudioFormat::flac, "flac", "flac", true},
                                           AudioRow{AudioFormat::wav, "wav", "pcm_s16le", false}),
                         [](const auto& info) { return std::string(info.param.extension); });

// Separates two errors: no piece that can serve as the main input, and a main piece whose file is
// not there.
TEST(PostprocessJob, SubtitleAndThumbnailPiecesAloneHaveNoMainInput) {
  auto pieces = test::make_pieces("postprocess-no-main");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  args.output = pieces->dir / "x.mp4";
  args.files = {piece(PostFileRole::subtitle, pieces->sub_en), piece(PostFileRole::thumbnail, pieces->thumbnail)};
  const auto tools = test::job_tools("https://127.0.0.1:9");
  EXPECT_EQ(outcome(run_postprocess_job(args, tools.tools)), "post-process job has no main input");
  // This piece has a role and a name but no path. The error therefore quotes the name, the only
  // thing that identifies it.
  args.files = {PostFile{.name = "v.f137.mp4", .role = PostFileRole::video}};
  const auto missing = run_postprocess_job(args, tools.tools);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<VideoError::MissingInput>());
  EXPECT_EQ(missing.error().message(), "missing input file for post-processing: v.f137.mp4");
}

// An empty subtitle makes ffmpeg itself fail after the job has been given a cover, tags and pieces
// to work with.
TEST(PostprocessJob, AFailingRunLeavesNothingOfItsOwnAndKeepsThePieces) {
  auto pieces = test::make_pieces("postprocess-broken");
  ASSERT_TRUE(pieces) << pieces.error();
  const fs::path broken = pieces->dir / "pieces" / "v.en.srt";
  { std::ofstream{broken}; }  // empty: "Invalid data found when processing input"
  PostArgs args;
  // The output goes into the folder of the pieces, so one listing covers working files, a partial
  // output and the pieces themselves.
  args.output = pieces->dir / "pieces" / "v.mp4";
  args.files = {piece(PostFileRole::video, pieces->video), piece(PostFileRole::audio, pieces->audio),
                piece(PostFileRole::subtitle, broken, "en"), piece(PostFileRole::thumbnail, pieces->thumbnail)};
  args.metadata = PostMetadata{.title = "T"};
  args.embed_subtitles = args.embed_thumbnail = true;
  // Taken after the empty subtitle is written and before the job starts, so the later comparison
  // shows only what the job changed.
  const auto before = test::names_in(pieces->dir / "pieces");
  const auto tools = test::job_tools("https://127.0.0.1:9");
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::ToolFailed>()) << result.error().message();
  EXPECT_THAT(result.error().message(), HasSubstr("Invalid data found when processing input"));
  EXPECT_EQ(test::names_in(pieces->dir / "pieces"), before);
}

TEST(PostprocessJob, ACancelDuringTheMainRunLeavesNothingNew) {
  auto pieces = test::make_pieces("postprocess-cancel");
  ASSERT_TRUE(pieces) << pieces.error();
  // This fake reports progress and then hangs, so the run can end only through the cancel. It is
  // installed before the folder is listed and so belongs to the expected names.
  auto fake = testing::fake_tools::install_fake_ffmpeg("progress-then-hang", pieces->dir / "pieces");
  ASSERT_TRUE(fake) << fake.error();
  PostArgs args;
  args.output = pieces->dir / "pieces" / "v.mp4";
  args.metadata = PostMetadata{.title = "T"};
  args.files = {piece(PostFileRole::muxed, pieces->muxed)};
  const auto before = test::names_in(pieces->dir / "pieces");
  auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
  auto tools = test::job_tools("https://127.0.0.1:9", *fake);
  tools.tools.progress = &sender;
  std::stop_source cancel;
  // A default expected would hold an empty path and count as success, so it starts as an error.
  // The job's thread writes it, and the test reads it only after join.
  std::expected<fs::path, VideoError> result = std::unexpected(VideoError(VideoError::Other{"not run"}));
  std::thread job([&] { result = run_postprocess_job(args, tools.tools, cancel.get_token()); });
  // Waiting for a record makes sure that the main run has begun before the stop is requested; an
  // earlier stop would test another path.
  const auto first = receiver.recv_for(concurrency::steady_clock(), std::chrono::seconds(30));
  cancel.request_stop();
  job.join();
  // The checks come after join on purpose. A failed ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the whole program.
  ASSERT_TRUE(first) << "no progress record came";
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << result.error().message();
  EXPECT_EQ(test::names_in(pieces->dir / "pieces"), before);
}

// The output path is also the main input. ffmpeg can't write over a file it is reading, so the
// result has to be made under another name and then put in place.
TEST(PostprocessJob, RemovingInputsKeepsAPieceThatIsTheOutput) {
  auto pieces = test::make_pieces("postprocess-in-place");
  ASSERT_TRUE(pieces) << pieces.error();
  PostArgs args;
  args.output = pieces->muxed;
  args.files = {piece(PostFileRole::muxed, pieces->muxed), piece(PostFileRole::subtitle, pieces->sub_en, "en")};
  args.remove_inputs = true;
  const auto tools = test::job_tools("https://127.0.0.1:9");
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << outcome(result);
  // Removing the inputs must skip the piece whose path is the output, or the finished file would
  // be deleted. The subtitle is an ordinary input and does go.
  EXPECT_TRUE(fs::is_regular_file(pieces->muxed));
  EXPECT_FALSE(fs::exists(pieces->sub_en));
  // Probing shows that the file is a readable video, not just a name left in the folder.
  EXPECT_EQ(test::streams_of(test::probe(pieces->muxed), "video").size(), 1u);
}

}  // namespace
}  // namespace nuvex::video::postprocess
