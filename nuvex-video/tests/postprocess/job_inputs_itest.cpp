// Which pieces the job hands to ffmpeg and which files it leaves, on a fake ffmpeg that logs its
// arguments and writes the output it is given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <thread>

#include "nuvex-base/log/memory_sink.hpp"
#include "support/job_pieces.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

namespace nuvex::video::postprocess {
namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using progress::YtdlpProgress;
using progress::YtdlpStage;

// One job and its expected outcome. The rows use designated initializers, which must follow the
// order of declaration, so moving a field means reordering the rows that name it.
struct InputsRow {
  const char* name;
  std::vector<std::pair<PostFileRole, std::string>> files;  // role and file name in the folder ("-": no path)
  bool audio_extract = false;
  bool thumbnail = false;  // embed and write the thumbnail
  bool write_subtitles = false;
  std::optional<std::string> subtitle_language{};  // of every subtitle piece
  std::string output = "out.mp4";
  std::vector<std::string> inputs;  // the file names after each "-i"
  std::string temporary = "out.vandutmp.mp4";  // what ffmpeg writes
  YtdlpStage stage = YtdlpStage::Merging;
  // Compared as a list, so the order counts: out.JPG comes before out.mp4.
  std::vector<std::string> folder;  // what the folder holds afterwards (the fake's own files aside)
};

// The row's name in test output.
void PrintTo(const InputsRow& row, std::ostream* out) { *out << row.name; }

class JobInputs : public ::testing::TestWithParam<InputsRow> {};

TEST_P(JobInputs, ArgumentsAndFiles) {
  const InputsRow& row = GetParam();
  auto dir = testing::fixtures::TempDir::create("job-inputs");
  ASSERT_TRUE(dir) << dir.error();
  // The job gets a folder of its own below the temporary one, which keeps the fake's program and
  // argument log out of the final listing.
  const fs::path work = dir->path() / "work";
  fs::create_directories(work);
  auto fake = testing::fake_tools::install_fake_ffmpeg("listing-without-libvpx-vp9", dir->path());
  ASSERT_TRUE(fake) << fake.error();
  PostArgs args;
  for (const auto& [role, name] : row.files) {
    // The row's language is given to subtitle pieces alone; other pieces carry none.
    PostFile file{name, std::nullopt, role == PostFileRole::subtitle ? row.subtitle_language : std::nullopt,
                  std::nullopt, role};
    // A dash leaves the path unset, so the job receives a piece that is planned but has no file
    // behind it.
    if (name != "-") {
      file.path = work / name;
      std::ofstream(*file.path) << "piece";
    }
    args.files.push_back(file);
  }
  if (row.audio_extract) args.audio_extract = AudioExtract{};
  args.embed_thumbnail = args.write_thumbnail = row.thumbnail;
  args.write_subtitles = row.write_subtitles;
  // With the inputs to be removed, the final listing shows both that the pieces are gone and that
  // the side files were written.
  args.remove_inputs = true;
  args.output = work / row.output;
  auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
  auto tools = test::job_tools("https://127.0.0.1:9", *fake);
  // The job reports through this pointer, so the sender has to live until the job has returned.
  tools.tools.progress = &sender;
  // Capturing has to begin before the job runs, or the check on the log at the end would have
  // nothing to look at.
  log::CapturedLog log;
  const auto result = run_postprocess_job(args, tools.tools);
  ASSERT_TRUE(result) << result.error().message();

  std::ifstream logged(fake->string() + ".args");
  std::vector<std::string> inputs;
  std::string last;
  // The fake logs one argument per line. A line that follows -i is an input, and the last line of
  // all is the file ffmpeg was told to write.
  for (std::string line, previous; std::getline(logged, line); previous = line) {
    if (previous == "-i") inputs.push_back(fs::path(line).filename().string());
    last = line;
  }
  // The order is that of the command line, not of the pieces: the merge row lists its audio first,
  // yet v.mp4 is expected before a.m4a. A muxed piece is used without the separate audio, but an
  // audio extraction prefers the audio piece and falls back to the video.
  EXPECT_EQ(inputs, row.inputs);
  // ffmpeg writes under a temporary name, and the listing below holds only the final one, so the
  // job must have moved the file into place.
  EXPECT_EQ(fs::path(last).filename().string(), row.temporary);
  // The job has already returned, so its messages are waiting and a receive that does not block is
  // enough. Only the first stage is checked.
  const auto first = receiver.try_recv();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->stage, row.stage);
  // Pieces that were not used go too, such as a.m4a beside a muxed file. Side files take the
  // output's stem: x.JPG becomes out.JPG with its extension as it was, and subtitles without a
  // language or extension become out.und.srt and out.und.vtt. A piece that already bears its side
  // file name must survive the removal, since it is input and result at once.
  EXPECT_EQ(test::names_in(work), row.folder);
  // The thumbnails in the rows are named as JPEG already or have no file, so no row should end in
  // a failed conversion.
  EXPECT_FALSE(log.contains("thumbnail conversion failed")) << ::testing::PrintToString(log.sink().lines());
}

using R = PostFileRole;

// The row name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, JobInputs,
    ::testing::Values(
        InputsRow{.name = "muxed_takes_no_partner",
                  .files = {{R::audio, "a.m4a"}, {R::muxed, "m.mp4"}},
                  .inputs = {"m.mp4"},
                  .folder = {"out.mp4"}},
        InputsRow{.name = "video_and_audio_merge",
                  .files = {{R::audio, "a.m4a"}, {R::video, "v.mp4"}},
                  .inputs = {"v.mp4", "a.m4a"},
                  .folder = {"out.mp4"}},
        InputsRow{.name = "audio_extract_takes_the_audio_piece",
                  .files = {{R::video, "v.mp4"}, {R::muxed, "m.mp4"}, {R::audio, "a.webm"}},
                  .audio_extract = true,
                  .output = "out.mp3",
                  .inputs = {"a.webm"},
                  .temporary = "out.vandutmp.mp3",
                  .stage = YtdlpStage::ExtractingAudio,
                  .folder = {"out.mp3"}},
        InputsRow{.name = "audio_extract_from_a_video_piece",
                  .files = {{R::video, "v.mp4"}},
                  .audio_extract = true,
                  .output = "out.mp3",
                  .inputs = {"v.mp4"},
                  .temporary = "out.vandutmp.mp3",
                  .stage = YtdlpStage::ExtractingAudio,
                  .folder = {"out.mp3"}},
        InputsRow{.name = "jpg_thumbnail_used_as_it_is_then_removed",
                  .files = {{R::muxed, "m.mp4"}, {R::thumbnail, "x.JPG"}},
                  .thumbnail = true,
                  .inputs = {"m.mp4", "x.JPG"},
                  .folder = {"out.JPG", "out.mp4"}},
        InputsRow{.name = "missing_thumbnail_is_no_cover",
                  .files = {{R::muxed, "m.mp4"}, {R::thumbnail, "-"}},
                  .thumbnail = true,
                  .inputs = {"m.mp4"},
                  .folder = {"out.mp4"}},
        InputsRow{.name = "subtitle_side_files_without_language_or_extension",
                  .files = {{R::muxed, "m.mp4"}, {R::subtitle, "a.srt"}, {R::subtitle, "sub"}, {R::subtitle, "-"}},
                  .write_subtitles = true,
                  .inputs = {"m.mp4"},
                  .folder = {"out.mp4", "out.und.srt", "out.und.vtt"}},
        InputsRow{.name = "a_piece_under_its_side_file_name_stays",
                  .files = {{R::muxed, "m.mp4"}, {R::subtitle, "out.en.vtt"}, {R::thumbnail, "out.jpg"}},
                  .thumbnail = true,
                  .write_subtitles = true,
                  .subtitle_language = "en",
                  .inputs = {"m.mp4", "out.jpg"},
                  .folder = {"out.en.vtt", "out.jpg", "out.mp4"}},
        InputsRow{.name = "output_without_extension",
                  .files = {{R::muxed, "m.mp4"}},
                  .output = "clip",
                  .inputs = {"m.mp4"},
                  .temporary = "clip.vandutmp.",
                  .folder = {"clip"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the sponsor lookup open at the local service, cancels the job meanwhile, and then lets the
// lookup finish. The job must report the cancel instead of carrying on to an output file.
TEST(JobInputs, ACancelDuringTheLookupEndsTheMainRunAtOnce) {
  auto dir = testing::fixtures::TempDir::create("job-cancel-lookup");
  ASSERT_TRUE(dir) << dir.error();
  auto fake = testing::fake_tools::install_fake_ffmpeg("progress-then-hang", dir->path());
  ASSERT_TRUE(fake) << fake.error();
  auto service = testing::sponsorblock::SponsorBlockStandIn::start();
  ASSERT_TRUE(service) << service.error();
  (*service)->answer(testing::sponsorblock::SponsorAnswer::held);
  const fs::path work = dir->path() / "work";
  fs::create_directories(work);
  std::ofstream(work / "m.mp4") << "piece";
  PostArgs args;
  args.files = {PostFile{"m.mp4", work / "m.mp4", std::nullopt, std::nullopt, PostFileRole::muxed}};
  args.output = work / "out.mp4";
  // Without a query the job would have no reason to ask the service, and the wait below would not
  // see a request.
  args.sponsor_query = sponsorblock::SponsorQuery{"cancelled-video", {"sponsor"}};
  args.metadata = PostMetadata{.title = "T"};
  const auto tools = test::job_tools((*service)->base(), *fake);
  std::stop_source cancel;
  // Starts out as an error because a default-constructed expected holds a value, which would look
  // like a finished job with an empty path.
  std::expected<fs::path, VideoError> result = std::unexpected(VideoError(VideoError::Other{"not run"}));
  std::thread job([&] { result = run_postprocess_job(args, tools.tools, cancel.get_token()); });
  // Waits until the request has arrived, so that the cancel falls into the lookup and not before
  // it. The answer is kept for later: an ASSERT here could leave the test with the thread still
  // joinable, and its destructor would then end the whole process.
  const bool asked = (*service)->wait_for([](const auto& log) { return !log.empty(); });
  // The stop must come before the release, so that it is already set when the held answer reaches
  // the job.
  cancel.request_stop();
  (*service)->release_held();
  // The thread writes the result without a lock, so it may be read only after the join.
  job.join();
  ASSERT_TRUE(asked);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << result.error().message();
  // Neither the output nor a temporary or metadata file may be left behind, while the input stays
  // where it was.
  EXPECT_EQ(test::names_in(work), (std::vector<std::string>{"m.mp4"}));
  EXPECT_EQ((*service)->requests().at(0).status, 404);  // the lookup ran to its end
}

}  // namespace
}  // namespace nuvex::video::postprocess
