/*
 * Runs media jobs against a started Core and real files, and checks the returned outcome, the
 * events and what is left in the work folder. JobCore sets up one such run: shell wrappers stand
 * in as the tools, the Core is started and subscribed to, an input is copied in, and the job is
 * added before it is run. The wrappers can log, hold back or replace an encode, which lets a test
 * act at a known point in the middle of a job. Jobs that must be disturbed while they run go to a
 * second thread, and the events tell the test when to step in.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/media/jobs/detail/ensure_converter.hpp"
#include "nuvex-core/media/jobs/run_ffmpeg_media_job.hpp"
#include "nuvex-core/media/jobs/media_job_task.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

// One convert or shrink job from its record to its result, through Debian's ffmpeg and ffprobe
// behind managed wrappers, followed through the mediaJob events the Core emits.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using media::MediaJob;
using media::MediaJobState;
using nuvex::testing::fixtures::write_text_file;
using testing::CoreHome;
using video::errors::MediaProblem;
using video::errors::VideoError;
using Outcome = std::expected<media::MediaJobOutcome, VideoError>;

// The fixtures are made on the first call and shared by the tests of this process; value() throws
// if they cannot be made.
const nuvex::testing::media_fixtures::MediaFixtures& files() {
  static const auto made = nuvex::testing::media_fixtures::media_fixtures().value();
  return made;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// The ffmpeg wrapper's part before it runs the real one, for the runs that write the job's
// temporary output ("$*" holds ".nuvextmp.").
constexpr const char* kRealFfmpeg = "exec /usr/bin/ffmpeg \"$@\"\n";

// Members are destroyed in reverse order, so the listener and this handle on the Core go before
// the home that holds their folders.
struct JobCore {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;
  // Shared by the jobs added here: a stop request reaches whichever of them is running.
  media::MediaCancel cancel;
  int next_id = 0;

  fs::path tools() const { return home.data / "tools"; }
  fs::path work() const { return home.dir.path() / "work"; }
  fs::path gate() const { return home.dir.path() / "gate"; }
  // The wrapper creates this file at its first encode, so its absence shows that no encode was
  // started.
  fs::path args_log() const { return home.dir.path() / "ffmpeg-args"; }

  // The file gets its execute bit after it is written, since the Core has to run it as a program.
  void script(const std::string& name, const std::string& body) const {
    fs::create_directories(tools());
    ASSERT_TRUE(write_text_file(tools() / name, "#!/bin/sh\n" + body));
    ::chmod((tools() / name).c_str(), 0755);
  }
  // Real tools; `on_encode` runs first in the ffmpeg runs that write the job's temporary output.
  void real_tools(const std::string& on_encode = "") const {
    // With exec the real program takes the shell's place, so its exit status and any signal sent
    // to the process are its own.
    script("ffprobe", "exec /usr/bin/ffprobe \"$@\"\n");
    // An encode is logged first, then `on_encode` runs, and then the real ffmpeg, unless that text
    // exits before it. Runs without a temporary output, such as a listing of encoders, go straight
    // to the real one.
    script("ffmpeg", "case \"$*\" in *.nuvextmp.*) printf '%s\\n' \"$*\" >> '" + args_log().string() + "'\n" +
                         on_encode + ";; esac\n" + kRealFfmpeg);
  }
  // The encodes wait until the test writes a line into the gate (a named pipe).
  void gated_tools() const {
    ASSERT_EQ(::mkfifo(gate().c_str(), 0600), 0);
    // Opening a named pipe for reading blocks until a writer opens it, so the wrapper stops here
    // after logging its arguments and before any output is written.
    real_tools("read line < '" + gate().string() + "'\n");
  }
  // Opening for writing waits for a reader in turn, so test and encode meet here whichever of them
  // comes first.
  void open_gate() const { std::ofstream(gate()) << "go\n"; }

  void start() {
    fs::create_directories(work());
    core = start_core(home.options()).value();
    home.ends.watch(*core);
    // Subscribed before a job can be added, so the first preparing event is not missed.
    listener.emplace(core->subscribe());
  }
  fs::path copy_in(const fs::path& fixture, const std::string& name) const {
    fs::copy_file(fixture, work() / name);
    return work() / name;
  }
  // Ids count up from job-1, which a test below uses by name. The job is registered with the same
  // cancel handle that run() passes on, and it has to be added before it is run.
  MediaJob add(media::MediaOp op, const fs::path& input) {
    MediaJob job;
    job.id = "job-" + std::to_string(++next_id);
    job.op = std::move(op);
    job.inputs = {input};
    job.name = input.filename().string();
    core->add_media_job(job, cancel);
    return job;
  }
  // Blocks until the job ends and hands back its outcome. The final state is set by a separate
  // finish_media_job call, which is why the states seen after a run stop at running.
  Outcome run(const MediaJob& job) const { return media::run_ffmpeg_media_job(core, job, cancel); }
  // Takes the waiting events out of the listener, so a second call gives just the newer ones.
  std::vector<MediaJob> emitted() {
    std::vector<MediaJob> jobs;
    for (auto& event : testing::drain(*listener)) {
      if (const auto* e = std::get_if<event::MediaJob>(&event)) jobs.push_back(e->job);
    }
    return jobs;
  }
  // Waits (bounded) for the job's first event in the state; every event seen goes to `seen`.
  std::optional<MediaJob> wait_for_state(MediaJobState state, std::vector<CoreEvent>& seen) {
    while (testing::wait_for_event(*listener, "mediaJob", seen)) {
      // The event that ended the wait is the last one in `seen`, so the get fits its type.
      const auto& job = std::get<event::MediaJob>(seen.back()).job;
      if (job.state == state) return job;
    }
    return std::nullopt;
  }
  std::vector<fs::path> work_files() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::vector<MediaJobState> states_of(const std::vector<MediaJob>& jobs) {
  std::vector<MediaJobState> states;
  for (const MediaJob& job : jobs) {
    // Progress reports repeat the state, so neighbours that are equal are folded: preparing,
    // running, running becomes preparing, running. A return to an earlier state would still show.
    if (states.empty() || states.back() != job.state) states.push_back(job.state);
  }
  return states;
}

TEST(MediaJobRun, AConversionGoesPreparingThenRunningWithItsOutputShown) {
  JobCore t;
  t.real_tools();
  t.start();
  const fs::path input = t.copy_in(files().muxed, "clip.mp4");
  const auto job = t.add(media::media_op::Convert{media::Target::mp3, media::Quality::standard}, input);
  const Outcome result = t.run(job);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->path, t.work() / "clip.mp3");
  EXPECT_EQ(result->after, fs::file_size(t.work() / "clip.mp3"));
  const auto events = t.emitted();
  EXPECT_EQ(states_of(events), (std::vector<MediaJobState>{MediaJobState::preparing, MediaJobState::running}));
  // Ends the test here if there are too few events, since the lines below index the second one.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1].output, t.work() / "clip.mp3") << "the output shows from the moment the job runs";
  // Zero and not null: the job already reports progress when it starts running, before ffmpeg has
  // said anything.
  EXPECT_EQ(events[1].progress, 0.0);
  EXPECT_EQ(t.work_files(), (std::vector<fs::path>{"clip.mp3", "clip.mp4"}));
  // The finished clip.mp3 is on disk, so a new request for that name has to move on to number 2.
  EXPECT_EQ(t.core->reserve_media_output(t.work() / "clip.mp3"), t.work() / "clip (2).mp3")
      << "the claim ended with the job; the file on disk still counts";
}

struct RefusalCase {
  const char* name;
  media::MediaOp op;
  // A pointer to a member instead of a path: the fixtures are then made when a test asks for them,
  // not while the table is built.
  fs::path nuvex::testing::media_fixtures::MediaFixtures::*input;
  const char* file_name;
  MediaProblem problem;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class MediaJobRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MediaJobRefusals, EndBeforeAnyFfmpegRunAndNeverRun) {
  JobCore t;
  t.real_tools();
  t.start();
  const auto& c = GetParam();
  const fs::path input = t.copy_in(files().*(c.input), c.file_name);
  const Outcome result = t.run(t.add(c.op, input));
  ASSERT_FALSE(result);
  const auto* media = result.error().get_if<VideoError::Media>();
  ASSERT_NE(media, nullptr) << result.error().message();
  EXPECT_EQ(media->problem, c.problem);
  // A refused job does not reach running, so no output name is shown for it either.
  EXPECT_EQ(states_of(t.emitted()), std::vector<MediaJobState>{MediaJobState::preparing});
  EXPECT_EQ(t.work_files(), std::vector<fs::path>{c.file_name}) << "nothing new beside the input";
  EXPECT_FALSE(fs::exists(t.args_log())) << "no encode ran";
}

using F = nuvex::testing::media_fixtures::MediaFixtures;
// Unreadable covers more than damaged input: a song without a picture is refused for mp4 with the
// same problem as noise.mp4. In the last row the clip is already below the 500,000,000 bytes asked
// for.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MediaJobRefusals,
    ::testing::Values(
        RefusalCase{"SilentVideoToMp3", media::media_op::Convert{media::Target::mp3}, &F::video_only, "silent.mp4",
                    MediaProblem::no_audio},
        RefusalCase{"VideoToJpg", media::media_op::Convert{media::Target::jpg}, &F::muxed, "clip.mp4",
                    MediaProblem::no_audio},
        RefusalCase{"AudioToMp4", media::media_op::Convert{media::Target::mp4}, &F::audio_aac, "song.m4a",
                    MediaProblem::unreadable},
        RefusalCase{"Unreadable", media::media_op::Convert{media::Target::webm}, &F::random_mp4, "noise.mp4",
                    MediaProblem::unreadable},
        RefusalCase{"AlreadySmall", media::media_op::Shrink{500'000'000, "Mail"}, &F::muxed, "clip.mp4",
                    MediaProblem::already_small}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaJobRun, AnHevcMp4ToMp4IsWrittenBesideAndTheInputIsUntouched) {
  JobCore t;
  t.real_tools();
  t.start();
  const fs::path input = t.copy_in(files().hevc, "phone.mp4");
  // Read before the run, so that the comparison afterwards would catch any change to the input.
  const std::string before = file_bytes(input);
  const Outcome result = t.run(t.add(media::media_op::Convert{media::Target::mp4}, input));
  ASSERT_TRUE(result) << result.error().message();
  // The input itself holds phone.mp4, so an mp4 made from an mp4 in the same folder gets number 2.
  EXPECT_EQ(result->path, t.work() / "phone (2).mp4");
  EXPECT_EQ(file_bytes(input), before);
  // The numbered name sorts first because a space comes before a dot.
  EXPECT_EQ(t.work_files(), (std::vector<fs::path>{"phone (2).mp4", "phone.mp4"}));
}

TEST(MediaJobRun, AFileMadeAtTheReservedNameMidRunSendsTheResultOn) {
  JobCore t;
  t.gated_tools();
  t.start();
  const fs::path input = t.copy_in(files().muxed, "clip.mp4");
  const auto job = t.add(media::media_op::Convert{media::Target::mp3}, input);
  // launch::async forces a thread of its own; a deferred call would not begin until get(), and the
  // wait for the running event would see nothing.
  auto running = std::async(std::launch::async, [&] { return t.run(job); });
  std::vector<CoreEvent> seen;
  const auto shown = t.wait_for_state(MediaJobState::running, seen);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->output, t.work() / "clip.mp3");
  // The encode is held at the gate, so this file appears after the name was reserved and before
  // the result is moved into place.
  ASSERT_TRUE(write_text_file(t.work() / "clip.mp3", "another program's file"));
  t.open_gate();
  const Outcome result = running.get();
  ASSERT_TRUE(result) << result.error().message();
  // The reservation does not cover files made by others, so the name is checked again at the end,
  // and the foreign file is kept.
  EXPECT_EQ(result->path, t.work() / "clip (2).mp3");
  EXPECT_EQ(file_bytes(t.work() / "clip.mp3"), "another program's file");
}

TEST(MediaJobRun, OggWithoutLibvorbisInTheListingTakesTheNativeEncoder) {
  JobCore t;
  // The listing lacks libvorbis; every other run is the real ffmpeg's.
  t.script("ffprobe", "exec /usr/bin/ffprobe \"$@\"\n");
  // The exit 0 in the listing branch keeps the wrapper from going on to the real ffmpeg and
  // printing the full list after the filtered one.
  t.script("ffmpeg", "case \"$*\" in *-encoders*) /usr/bin/ffmpeg \"$@\" | grep -v libvorbis; exit 0;;\n"
                     "*.nuvextmp.*) printf '%s\\n' \"$*\" >> '" +
                         t.args_log().string() + "';; esac\n" + kRealFfmpeg);
  t.start();
  const fs::path input = t.copy_in(files().audio_aac, "song.m4a");
  const Outcome result = t.run(t.add(media::media_op::Convert{media::Target::ogg}, input));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->path, t.work() / "song.ogg");
  const std::string args = file_bytes(t.args_log());
  // The space before vorbis keeps libvorbis from matching. The native encoder counts as
  // experimental in ffmpeg, which -strict -2 allows.
  EXPECT_NE(args.find(" vorbis -strict -2 -ac 2 "), std::string::npos) << args;
  EXPECT_EQ(args.find("libvorbis"), std::string::npos) << args;
}

struct NoFileCase {
  const char* name;
  const char* on_encode;  // shell text run instead of the encode
};
void PrintTo(const NoFileCase& c, std::ostream* out) { *out << c.name; }

class FfmpegWroteNoFile : public ::testing::TestWithParam<NoFileCase> {};

TEST_P(FfmpegWroteNoFile, FailsTheConversionAndLeavesNothing) {
  JobCore t;
  // The row's text exits with 0, so the real ffmpeg is not reached, and success has to be judged
  // by the file and not by the status.
  t.real_tools(GetParam().on_encode);
  t.start();
  const fs::path input = t.copy_in(files().muxed, "clip.mp4");
  const Outcome result = t.run(t.add(media::media_op::Convert{media::Target::mp3}, input));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "ffmpeg failed: ffmpeg wrote no file");
  // Holds for the empty file too: it was made under the temporary name and has to be removed.
  EXPECT_EQ(t.work_files(), std::vector<fs::path>{"clip.mp4"});
  const auto ended = t.core->finish_media_job("job-1", result, "mp4").value();
  EXPECT_EQ(ended.state, MediaJobState::failed);
}

// The loop in the second row walks through the arguments and leaves the last one in $last; the
// redirect then creates that file with no bytes in it.
INSTANTIATE_TEST_SUITE_P(
    NoFile, FfmpegWroteNoFile,
    ::testing::Values(NoFileCase{"ExitZeroWithoutAFile", "exit 0\n"},
                      // The output is the last argument.
                      NoFileCase{"ExitZeroWithAnEmptyFile", "for last; do :; done; : > \"$last\"; exit 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaJobRun, ACancelDuringTheInstallEndsAtOnceWhileTheInstallGoesOn) {
  JobCore t;
  t.start();  // no tools: ffmpeg has to be installed first
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> install_began;
  // `released` is captured by value because the installer goes on waiting on it after the run has
  // returned. The promise lets the test know that the installer was entered.
  auto ensure = [&, released](Core&) -> std::expected<void, std::string> {
    install_began.set_value();
    released.wait();
    return {};
  };
  const fs::path input = t.copy_in(files().muxed, "clip.mp4");
  const auto job = t.add(media::media_op::Convert{media::Target::mp3}, input);
  auto running = std::async(std::launch::async, [&] { return media::detail::run_ffmpeg_media_job_with(t.core, job, t.cancel, ensure); });
  // Without this wait the cancel could arrive before the install begins, and the test would cover
  // a different case.
  install_began.get_future().wait();
  t.cancel.request_stop(media::MediaStop::cancelled);
  const Outcome result = running.get();  // returns while the install still blocks
  // Comes after get() on purpose: a run that waited for its installer would hang above instead of
  // passing late.
  release.set_value();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << result.error().message();
  EXPECT_EQ(states_of(t.emitted()), std::vector<MediaJobState>{MediaJobState::preparing});
  EXPECT_EQ(t.work_files(), std::vector<fs::path>{"clip.mp4"});
}

TEST(MediaJobRun, AFailedInstallIsTheConverterProblemAndIsLogged) {
  // Set up before the Core, so that it is in place for whatever is logged from the start.
  const log::CapturedLog log;
  JobCore t;
  t.start();
  const fs::path input = t.copy_in(files().muxed, "clip.mp4");
  const auto job = t.add(media::media_op::Convert{media::Target::mp3}, input);
  const Outcome result = media::detail::run_ffmpeg_media_job_with(
      t.core, job, t.cancel, [](Core&) -> std::expected<void, std::string> { return std::unexpected("no release"); });
  ASSERT_FALSE(result);
  const auto* media = result.error().get_if<VideoError::Media>();
  ASSERT_NE(media, nullptr) << result.error().message();
  EXPECT_EQ(media->problem, MediaProblem::converter);
  // The installer's own reason goes to the log, while the caller gets the converter problem.
  EXPECT_TRUE(log.contains("ffmpeg isn't available: no release"));
}

TEST(MediaJobRun, ACancelDuringAnEncodeLeavesNoTemporaryAndNoPassLogs) {
  JobCore t;
  t.gated_tools();
  t.start();
  // Large enough for a two-pass video shrink: 8 s of 640x360 at 4 Mbit/s.
  const fs::path input = t.work() / "big.mp4";
  // Calls the real ffmpeg by its full path, past the wrapper, so making the input is neither held
  // at the gate nor logged.
  ASSERT_EQ(std::system(("/usr/bin/ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25:duration=8 -f lavfi -i "
                         "sine=duration=8 -c:v libx264 -preset ultrafast -b:v 4M -c:a aac -shortest '" +
                         input.string() + "'")
                            .c_str()),
            0);
  // 8 seconds at 4 Mbit/s come to about 4,000,000 bytes, four times the target, so the shrink is
  // not refused as already small.
  const auto job = t.add(media::media_op::Shrink{1'000'000, "1 MB"}, input);
  auto running = std::async(std::launch::async, [&] { return t.run(job); });
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(t.wait_for_state(MediaJobState::running, seen));
  t.open_gate();
  // The first pass reports: the encode is under way.
  bool reported = false;
  while (!reported && testing::wait_for_event(*t.listener, "mediaJob", seen)) {
    // The first running event may carry a progress of 0, so a value above it shows that the
    // encoder itself has reported. If no further event comes in time, the loop ends and the cancel
    // is sent all the same.
    reported = std::get<event::MediaJob>(seen.back()).job.progress.value_or(0) > 0;
  }
  t.cancel.request_stop(media::MediaStop::cancelled);
  const Outcome result = running.get();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << result.error().message();
  EXPECT_EQ(t.work_files(), std::vector<fs::path>{"big.mp4"}) << "no .nuvextmp. file";
  // The folder is the user's, shared with other programs' shrinks: only this process's logs count.
  const std::string ours = "nuvex-pass-" + std::to_string(::getpid()) + "-";
  for (const auto& entry : fs::directory_iterator(t.core->video_tools()->temp_folder())) {
    // rfind from position 0 can match at the very start alone, so this is a prefix test: 0 would
    // mean that one of our logs is still there.
    EXPECT_NE(entry.path().filename().string().rfind(ours, 0), 0u) << entry.path();
  }
}

TEST(MediaJobRun, AZipJobRunsUnderItsClaimedNameAndReportsItsBytes) {
  JobCore t;
  t.start();
  ASSERT_TRUE(write_text_file(t.work() / "photo.zip", "already there"));
  const fs::path a = t.copy_in(files().muxed, "a.mp4");
  const fs::path b = t.copy_in(files().cover_png, "b.png");
  // Built by hand because add() takes a single input and names the job after it.
  MediaJob job;
  job.id = "zip-1";
  job.op = media::media_op::Zip{};
  job.inputs = {a, b};
  job.name = "2 files";
  t.core->add_media_job(job, t.cancel);
  const Outcome result = media::detail::run_zip_media_job_with(t.core, job, t.work() / "photo.zip", t.cancel,
                                                               media::detail::real_media_job_runners().pack);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->path, t.work() / "photo (2).zip");
  const auto events = t.emitted();
  ASSERT_GE(events.size(), 2u);
  // A zip job has no preparing step, so its first event already says running.
  EXPECT_EQ(events[0].state, MediaJobState::running);
  // The claimed file name replaces the "2 files" the job was added with, because photo.zip was
  // taken.
  EXPECT_EQ(events[0].name, "photo (2).zip");
  EXPECT_EQ(events[0].output, t.work() / "photo (2).zip");
  EXPECT_GT(events[1].progress.value_or(0), 0.0) << "the first chunk's report passes the gate";
  const auto ended = t.core->finish_media_job("zip-1", result, "mp4").value();
  // finish_media_job copies the size from the outcome into the record, so it has to match the
  // archive on disk.
  EXPECT_EQ(ended.after, fs::file_size(t.work() / "photo (2).zip"));
}

}  // namespace
}  // namespace nuvex::core::manager::core
