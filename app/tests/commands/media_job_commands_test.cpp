/*
 * Plans, starts, lists, cancels and clears media jobs by command name and reads the replies back
 * into the Core's own records. Bad requests are checked against exact error texts, followed by a
 * look at the job list to see that nothing was added. Where a test needs jobs in particular states
 * it adds them to the Core directly and moves them there itself, and uses the commands only for
 * the step under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The media job commands through the dispatcher over a real Core: the shrink forecast, starting,
// listing, cancelling and clearing jobs, and the argument errors the reader gives.
namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using core::media::MediaJob;
using core::media::MediaJobState;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// Sets only id and name and leaves the rest at its defaults, including the state, which
// media_clear counts as unfinished.
MediaJob listed_job(const std::string& id) {
  MediaJob job;
  job.id = id;
  job.name = id;
  return job;
}

// The text must be a readable list of jobs, as the result is unwrapped without a check. The ids
// keep the order of the list.
std::vector<std::string> ids_of(const std::string& json_text) {
  const auto jobs = json::read_text<std::vector<MediaJob>>(json_text).value();
  std::vector<std::string> ids;
  for (const auto& job : jobs) ids.push_back(job.id);
  return ids;
}

TEST(MediaPlanCommand, AnswersOnePlanPerFileInOrder) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(json_of(call(c.app, "media_plan", R"({"files":[],"targetBytes":1000000})")), "[]");
  // The song is nine times the 1,000,000-byte target and the photo, at 400,000 bytes, is already
  // below it, so the plans cover files on both sides of the limit.
  video::media::MediaFile song = video::media::MediaFile::basic("/m/song.mp3", 9'000'000);
  song.kind = video::media::MediaKind::audio;
  song.ext = "mp3";
  song.duration = 200.0;
  song.has_audio = true;
  video::media::MediaFile photo = video::media::MediaFile::basic("/m/photo.png", 400'000);
  photo.kind = video::media::MediaKind::image;
  photo.ext = "png";
  photo.width = 4000;
  photo.height = 3000;
  const video::media::MediaFile other{};  // {} reads as this
  const std::string args = R"({"files":[)" + json::write_text(song).value() + "," +
                           json::write_text(photo).value() + R"(,{}],"targetBytes":1000000})";
  // The expected plans come from plan_shrink itself. The test therefore checks that the command
  // passes on the files, their order and the target, not that the forecast figures are right.
  std::vector<video::media::shrink::ShrinkPlan> plans;
  for (const auto& file : {song, photo, other}) plans.push_back(video::media::shrink::plan_shrink(file, 1'000'000));
  EXPECT_EQ(json_of(call(c.app, "media_plan", args)), json::write_text(plans).value());
}

TEST(MediaPlanCommand, RefusesASizeThatIsNotAWholeCountReadingFilesFirst) {
  CoreApp c = CoreApp::make();
  struct Case {
    const char* args;
    const char* error;
  };
  // A whole number below zero is an invalid value, while a fraction is an invalid type. In the
  // third case targetBytes comes first in the text and is wrong too, yet the error names files:
  // the command sets the reading order, not the caller's text.
  const Case cases[] = {
      {R"({"files":[],"targetBytes":-1})",
       "invalid args `targetBytes` for command `media_plan`: invalid value: integer `-1`, expected u64"},
      {R"({"files":[],"targetBytes":2.5})",
       "invalid args `targetBytes` for command `media_plan`: invalid type: floating point `2.5`, expected u64"},
      {R"({"targetBytes":-1,"files":7})",
       "invalid args `files` for command `media_plan`: invalid type: integer `7`, expected a sequence"},
      {R"({"files":[]})", "invalid args `targetBytes` for command `media_plan`: missing field `targetBytes`"},
  };
  for (const Case& k : cases) EXPECT_EQ(error_of(call(c.app, "media_plan", k.args)), k.error) << k.args;
}

TEST(MediaStartCommand, RefusesUnreadableAndEmptyRequestsWithoutAJob) {
  CoreApp c = CoreApp::make();
  struct Case {
    const char* request;
    const char* error;
  };
  // The first three requests are complete and are refused for what they ask: a list holding only
  // empty paths counts as no files, and 9999 bytes is too small a limit. The other five fail while
  // being read, for an operation that is unknown or differs in case, or for a missing field.
  const Case cases[] = {
      {R"({"op":"convert","paths":[],"target":"mp3"})", "no files"},
      {R"({"op":"convert","paths":["",""],"target":"mp3"})", "no files"},
      {R"({"op":"shrink","paths":["/a/clip.mp4"],"targetBytes":9999,"label":"Tiny"})", "the size limit is too small"},
      {R"({"op":"resize","paths":["/a/x"]})",
       "invalid args `request` for command `media_start`: unknown variant `resize`, expected one of `convert`, `shrink`, `zip`"},
      {R"({"op":"Convert","paths":["/a/x"],"target":"mp3"})",
       "invalid args `request` for command `media_start`: unknown variant `Convert`, expected one of `convert`, `shrink`, `zip`"},
      {R"({"op":"convert","paths":["/a/x"]})",
       "invalid args `request` for command `media_start`: missing field `target`"},
      {R"({"op":"shrink","paths":["/a/x"],"targetBytes":10000})",
       "invalid args `request` for command `media_start`: missing field `label`"},
      {R"({"paths":["/a/x"]})", "invalid args `request` for command `media_start`: missing field `op`"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(error_of(call(c.app, "media_start", std::string(R"({"request":)") + k.request + "}")), k.error)
        << k.request;
  }
  // All eight requests went to the same Core, so an empty list here means that none of them left a
  // job behind.
  EXPECT_EQ(json_of(call(c.app, "media_jobs", "{}")), "[]");
}

TEST(MediaStartCommand, AnswersTheNewJobsThatTheListThenHolds) {
  CoreApp c = CoreApp::make();
  const fs::path notes = c.dir.path() / "notes.txt";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(notes, "hello"));
  // A zip request's target belongs to no zip: it is ignored.
  const std::string answer = json_of(call(
      c.app, "media_start", R"({"request":{"op":"zip","paths":[")" + notes.string() + R"("],"target":"mp3"}})"));
  const auto jobs = json::read_text<std::vector<MediaJob>>(answer).value();
  ASSERT_EQ(jobs.size(), 1u);
  // For a single path the name is the file's own with its extension replaced: notes.txt gives
  // notes.zip.
  EXPECT_EQ(jobs[0].name, "notes.zip");
  EXPECT_EQ(jobs[0].op, core::media::MediaOp(core::media::media_op::Zip{}));
  EXPECT_EQ(jobs[0].state, MediaJobState::queued);
  // Compares only the ids, so the check does not depend on how far the job has got since it was
  // answered.
  EXPECT_EQ(ids_of(json_of(call(c.app, "media_jobs", "{}"))), std::vector<std::string>{jobs[0].id});
}

TEST(MediaJobCommands, ClearKeepsTheUnfinishedJobsAndCancelOfAnUnknownIdIsNull) {
  CoreApp c = CoreApp::make();
  // The jobs are added without media_start, so the test alone decides their states. Each is named
  // after the state it should end in, and "queued" is left as added.
  for (const char* id : {"queued", "running", "done", "failed", "cancelled"}) {
    c.core->add_media_job(listed_job(id), core::media::MediaCancel{});
  }
  ASSERT_TRUE(c.core->start_media_job("running", c.dir.path() / "out.zip"));
  ASSERT_TRUE(c.core->finish_media_job("done", core::media::MediaJobOutcome{"/a/out.mp3", 3}, "wav"));
  // Failing and being cancelled both finish a job with an error; the kind of error tells them
  // apart.
  ASSERT_TRUE(c.core->finish_media_job("failed", std::unexpected(video::errors::VideoError::Other{"x"}), "wav"));
  ASSERT_TRUE(c.core->finish_media_job("cancelled", std::unexpected(video::errors::VideoError::Cancelled{}), "wav"));
  const std::string before = json_of(call(c.app, "media_jobs", "{}"));
  EXPECT_EQ(json_of(call(c.app, "media_cancel", R"({"id":"no-such-job"})")), "null");
  // The whole text is compared, so a cancel for an unknown id may not change any field of any job.
  EXPECT_EQ(json_of(call(c.app, "media_jobs", "{}")), before);
  EXPECT_EQ(error_of(call(c.app, "media_cancel", "{}")),
            "invalid args `id` for command `media_cancel`: missing field `id`");

  const std::string kept = json_of(call(c.app, "media_clear", "{}"));
  // Three of the five jobs have finished and go; the other two stay in the order they were added.
  EXPECT_EQ(ids_of(kept), (std::vector<std::string>{"queued", "running"}));
  EXPECT_EQ(json_of(call(c.app, "media_jobs", "{}")), kept);
  EXPECT_TRUE(c.core->media_cancel_signal("queued"));
  // The reply is null here as it was for the unknown id, so a caller can't learn from it whether a
  // job was found. The effect shows in the job's signal.
  EXPECT_EQ(json_of(call(c.app, "media_cancel", R"({"id":"queued"})")), "null");
  EXPECT_TRUE(c.core->media_cancel_signal("queued")->stop_requested()) << "its task's end drops it";
}

}  // namespace
}  // namespace nuvex::app::commands
