/*
 * Pins the JSON form of media jobs, which is compared as exact text, so a renamed key, a changed
 * order or a dropped null shows up as a failure. Jobs and operations are also read back and
 * compared with the value they were written from, and the state names are checked one by one.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/media/records/media_job.hpp"

// The job record as the pages receive it: every key in its place, absent values as null, the
// operation tagged by "type".
namespace nuvex::core::media {
namespace {

// Leaves out the state and the optional fields, so the first test sees their defaults: queued, not
// retrying, and null for what has no value yet.
MediaJob fresh_convert() {
  MediaJob job;
  job.id = "0f8e3c2a-5b1d-4e6f-9a7b-2c3d4e5f6a7b";
  job.op = media_op::Convert{Target::webm, Quality::high};
  job.inputs = {"/home/u/clip.mp4"};
  job.name = "clip.mp4";
  job.before = 1234;
  job.created_at = 1'767'000'000'000;
  return job;
}

TEST(MediaJobJson, AFreshJobWritesFifteenKeysInOrderWithNulls) {
  EXPECT_EQ(json::write_text(fresh_convert()).value(),
            R"({"id":"0f8e3c2a-5b1d-4e6f-9a7b-2c3d4e5f6a7b","op":{"type":"convert","target":"webm","quality":"high"},)"
            R"("inputs":["/home/u/clip.mp4"],"name":"clip.mp4","output":null,"state":"queued","progress":null,)"
            R"("retrying":false,"problem":null,"detail":null,"before":1234,"after":null,)"
            R"("createdAt":1767000000000,"startedAt":null,"finishedAt":null})");
}

TEST(MediaJobJson, AFailedShrinkCarriesItsProblemAndDetail) {
  MediaJob job = fresh_convert();
  // Replaces the whole operation, so the keys of the convert, target and quality, must not show up
  // in the text.
  job.op = media_op::Shrink{8'000'000, "8 MB"};
  job.state = MediaJobState::failed;
  job.problem = MediaProblem::no_audio;
  job.detail = "NoAudio";
  job.started_at = 5;
  job.finished_at = 9;
  const std::string text = json::write_text(job).value();
  EXPECT_NE(text.find(R"("op":{"type":"shrink","targetBytes":8000000,"label":"8 MB"})"), std::string::npos) << text;
  // The problem is an enum written in camel case, so no_audio becomes noAudio, while the detail is
  // a string that passes through unchanged.
  EXPECT_NE(text.find(R"("state":"failed","progress":null,"retrying":false,"problem":"noAudio","detail":"NoAudio")"),
            std::string::npos)
      << text;
  EXPECT_EQ(json::read_text<MediaJob>(text).value(), job);
}

struct OpCase {
  const char* name;
  MediaOp op;
  const char* text;
};

class MediaOps : public ::testing::TestWithParam<OpCase> {};

TEST_P(MediaOps, AreTaggedByType) {
  EXPECT_EQ(json::write_text(GetParam().op).value(), GetParam().text);
  // Reading starts from the expected text and not from what was just written, so a mistake made
  // alike in both directions cannot cancel out.
  EXPECT_EQ(json::read_text<MediaOp>(GetParam().text).value(), GetParam().op);
}

// Zip has no fields of its own, so its object holds nothing but the tag.
INSTANTIATE_TEST_SUITE_P(
    Ops, MediaOps,
    ::testing::Values(OpCase{"Convert", media_op::Convert{Target::mp3, Quality::standard},
                             R"({"type":"convert","target":"mp3","quality":"standard"})"},
                      OpCase{"Shrink", media_op::Shrink{2'000'000, "Discord"},
                             R"({"type":"shrink","targetBytes":2000000,"label":"Discord"})"},
                      OpCase{"Zip", media_op::Zip{}, R"({"type":"zip"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaJobJson, StatesAreWrittenLowerCaseAndTheLastThreeAreFinal) {
  const std::pair<MediaJobState, const char*> rows[] = {
      {MediaJobState::queued, "queued"}, {MediaJobState::preparing, "preparing"}, {MediaJobState::running, "running"},
      {MediaJobState::done, "done"},     {MediaJobState::failed, "failed"},       {MediaJobState::cancelled, "cancelled"}};
  for (const auto& [state, name] : rows) {
    EXPECT_EQ(json::enum_name(state), name);
    // The comparison rests on the order of the enumerators: done, failed and cancelled come last,
    // and a state placed after done would be expected to be final too.
    EXPECT_EQ(is_finished(state), state >= MediaJobState::done) << name;
  }
}

}  // namespace
}  // namespace nuvex::core::media
