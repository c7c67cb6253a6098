/*
 * Builds small download plans and items by hand and checks what the job code derives from them:
 * connection counts, engine requests, request size caps, section offsets and saved resume state.
 * The stream supplies the address and format, while the item and the settings fill in the rest of
 * each request. Requests are built here but not started. The relay tests work on events instead:
 * these go into a broadcast, the watcher reads them on the same thread, and the answers it records
 * are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/jobs/accelerated_download.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using video::plan::AcceleratedPlan;
using video::plan::PlannedStream;
using video::plan::StreamRole;

// Subtitles and thumbnails come out optional, the other roles required. Size, chunk size, headers
// and page stay unset, so a test that depends on one of them sets it itself.
PlannedStream planned(StreamRole role, std::string url, std::string file_name) {
  PlannedStream stream;
  stream.role = role;
  stream.url = std::move(url);
  stream.file_name = std::move(file_name);
  stream.optional = role == StreamRole::subtitle || role == StreamRole::thumbnail;
  return stream;
}

// One stream on the media host limits the whole plan: the hosted plan still has its local video
// stream, yet 8 becomes 4. The limit is a ceiling, so an item asking for 2 keeps 2, and 0 is
// raised to 1 with or without that host.
TEST(StreamConnections, TheMediaHostGetsFourAndNoneCountsAsOne) {
  AcceleratedPlan plain;
  plain.streams = {planned(StreamRole::video, "http://127.0.0.1/v.mp4", "v.mp4")};
  AcceleratedPlan hosted = plain;
  hosted.streams.push_back(planned(StreamRole::audio, "https://rr3.sn-x.googlevideo.com/videoplayback?a=1", "a.m4a"));
  struct Row {
    const AcceleratedPlan* plan;
    std::uint8_t item;
    std::uint8_t expected;
  };
  for (const Row& row : {Row{&plain, 8, 8}, Row{&hosted, 8, 4}, Row{&hosted, 2, 2}, Row{&hosted, 0, 1}, Row{&plain, 0, 1}}) {
    EXPECT_EQ(stream_connections(*row.plan, row.item), row.expected) << int(row.item);
  }
}

// A ranged video piece takes its address, headers and relay source from the stream, its folder and
// speed limit from the item, and its file name from the caller. The piece name carries the range,
// so it differs from the stream's own file name.
TEST(StreamRequest, FollowsTheStreamAndTheItem) {
  store::DownloadItem item;
  item.id = "0123456789abcdef";
  item.save_dir = "/save";
  item.speed_limit = 5000;
  settings::Settings settings;
  PlannedStream video = planned(StreamRole::video, "http://127.0.0.1:8/v.mp4", "v.mp4");
  video.headers = {{"X-Test", "1"}};
  video.page_url = "http://127.0.0.1:8/watch";
  video.format_id = "137";
  video.chunk_size = 1048576;
  const auto request = stream_request(video, "v.mp4.10-20.piece", std::pair<std::uint64_t, std::uint64_t>(10, 20), 4, item,
                                      settings);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->url, "http://127.0.0.1:8/v.mp4");
  EXPECT_EQ(request->headers, video.headers);
  EXPECT_EQ(request->destination.dir, std::filesystem::path("/save") / placement::video_work_dir_name(item.id));
  EXPECT_EQ(request->destination.file_name, "v.mp4.10-20.piece");
  EXPECT_EQ(request->destination.conflict, engine::records::ConflictPolicy::Overwrite);
  EXPECT_EQ(request->connections, 4);
  EXPECT_EQ(request->http, engine::records::HttpPreference::Http1Only);
  // Zero retries is set explicitly here, whereas a request built for a capture leaves the field
  // empty.
  EXPECT_EQ(request->max_retries, 0U);
  EXPECT_EQ(request->speed_limit, 5000U);
  // The window's ten bytes over four connections: the smallest request, under the stream's cap.
  EXPECT_EQ(request->max_request_size, kSmallestRequest);
  EXPECT_EQ(request->window, (std::pair<std::uint64_t, std::uint64_t>(10, 20)));
  EXPECT_EQ(request->relay_source, (engine::records::RelaySource{"http://127.0.0.1:8/watch", "137"}));
  EXPECT_EQ(request->relay_item, item.id);
  EXPECT_TRUE(request->proxy.has_value());

  // The subtitle gets the same page and format as the video, so those two alone do not give a
  // request a relay source. It also drops from the four connections asked for to one.
  PlannedStream subtitle = planned(StreamRole::subtitle, "http://127.0.0.1:8/en.vtt", "v.en.vtt");
  subtitle.page_url = video.page_url;
  subtitle.format_id = video.format_id;
  const auto sub = stream_request(subtitle, "v.en.vtt", std::nullopt, 4, item, settings);
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->connections, 1);
  EXPECT_FALSE(sub->relay_source.has_value());
  EXPECT_FALSE(sub->window.has_value());
  // An address that cannot be read gives no request at all, so callers have to test the result
  // before using it.
  EXPECT_FALSE(stream_request(planned(StreamRole::video, "not a url", "x"), "x", std::nullopt, 4, item, settings));
}

// Just the start time matters to the offset tests; the other values are fillers.
SectionPiece piece_at(double start_time) { return SectionPiece{"", "p", 0, 1, start_time}; }

// The share is the length divided by the connections, rounded up and raised to the smallest
// request size; a smaller stream cap then wins. For 8 MiB over 4 connections the share is 2 MiB,
// so a chunk of 4 MiB gives 2 MiB and a chunk of half a MiB stays as it is. A length of 0 counts
// as known and gives the smallest size, unlike an absent length.
TEST(StreamRequestCap, AtMostOneConnectionsShareOfWhatIsFetched) {
  constexpr std::uint64_t MiB = 1048576;
  struct Row {
    std::optional<std::uint64_t> chunk;
    std::optional<std::uint64_t> length;
    std::uint8_t connections;
    std::optional<std::uint64_t> expected;
  };
  const Row rows[] = {
      {std::nullopt, std::nullopt, 8, std::nullopt},  // nothing known: the engine's own sizes
      {10 * MiB, std::nullopt, 8, 10 * MiB},
      {std::nullopt, 5 * MiB, 1, std::nullopt},       // one connection never splits
      {std::nullopt, 8 * MiB, 8, MiB},
      {std::nullopt, 8 * MiB + 1, 8, MiB + 1},        // rounded up: eight requests cover it
      {std::nullopt, 100, 8, kSmallestRequest},
      {std::nullopt, 0, 8, kSmallestRequest},
      {MiB / 2, 8 * MiB, 4, MiB / 2},                 // the stream's cap when smaller
      {4 * MiB, 8 * MiB, 4, 2 * MiB},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(stream_request_cap(row.chunk, row.length, row.connections), row.expected)
        << row.chunk.value_or(0) << " " << row.length.value_or(0) << " " << int(row.connections);
  }
}

// With no window the stream's full size is what gets divided: 8 MiB over 8 connections is 1 MiB
// each.
TEST(StreamRequest, APlainStreamOfKnownSizeIsCappedByItsShare) {
  store::DownloadItem item;
  item.save_dir = "/save";
  PlannedStream audio = planned(StreamRole::audio, "http://127.0.0.1:8/a.m4a", "a.m4a");
  audio.size = 8 * 1048576;
  const auto request = stream_request(audio, "a.m4a", std::nullopt, 8, item, settings::Settings{});
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->max_request_size, 1048576U);
  audio.role = StreamRole::subtitle;  // one connection: no cap of its own
  EXPECT_EQ(stream_request(audio, "a.vtt", std::nullopt, 8, item, settings::Settings{})->max_request_size, std::nullopt);
}

namespace je = engine::core::job_event;

// The answers a watcher records from the events sent before the job's end (the sender dropped),
// on a broadcast of `capacity`.
std::vector<bool> watched(const std::vector<engine::core::JobEvent>& events, std::size_t capacity = 64) {
  // Nothing reads while the events are being sent, so a capacity below their number loses some of
  // them. The sender has to be gone before the watch starts, or a row without an answer would wait
  // for more events and hang.
  auto [sender, receiver] = concurrency::make_broadcast<engine::core::JobEvent>(capacity);
  for (const auto& event : events) sender.send(event);
  { auto ended = std::move(sender); }
  std::vector<bool> answers;
  watch_relay_compatibility(std::move(receiver), [&](bool compatible) { answers.push_back(compatible); });
  return answers;
}

// The callback runs at most once per job. In the first row the later acceptance must not overturn
// the refusal, and a job that ends unanswered records nothing, which is different from recording
// false.
TEST(WatchRelayCompatibility, RecordsTheFirstAnswerOnly) {
  const je::Retrying retrying{"timed out", std::chrono::milliseconds(250), 1};
  struct Row {
    const char* name;
    std::vector<engine::core::JobEvent> events;
    std::vector<bool> expected;
  };
  const std::vector<Row> rows = {
      {"other events, then a refusal, then an acceptance", {retrying, je::RelayCompatible{false, "no relay"}, je::RelayCompatible{true, {}}}, {false}},
      {"an acceptance first", {je::RelayCompatible{true, {}}, je::RelayCompatible{false, {}}}, {true}},
      {"the job ends without an answer", {retrying, je::ServerLimit{2}}, {}},
      {"no event at all", {}, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(watched(row.events), row.expected) << row.name;
}

TEST(WatchRelayCompatibility, LostEventsArePassedOver) {
  // Ten events on a broadcast of four: the receive reports the loss, then goes on to the answer.
  std::vector<engine::core::JobEvent> events(9, je::ServerLimit{1});
  // The answer goes in last, so it is among the newest events that the small broadcast still
  // holds.
  events.push_back(je::RelayCompatible{true, {}});
  EXPECT_EQ(watched(events, 4), (std::vector<bool>{true}));
}

TEST(WatchRelayCompatibility, WithoutARecorderItStillEnds) {
  auto [sender, receiver] = concurrency::make_broadcast<engine::core::JobEvent>(8);
  sender.send(je::RelayCompatible{true, {}});
  // The second argument is an empty callback, so the watcher has to check for one before calling
  // it.
  watch_relay_compatibility(std::move(receiver), {});  // returns on the answer with the sender alive
}

// An offset is the section's start minus the piece's start, looked up by the stream's file name:
// 10 - 8.8 = 1.2 for the video and 10 - 9.2 = 0.8 for the audio. The comparison allows a tiny
// error because such decimals are not exact in binary.
TEST(InputOffsets, MeasureFromThePiecesStarts) {
  AcceleratedPlan plan;
  plan.section = video::postprocess::SectionCut{.length = 2, .start = 10};
  plan.streams = {planned(StreamRole::video, "u", "v.mp4"), planned(StreamRole::audio, "u", "a.m4a"),
                  planned(StreamRole::subtitle, "u", "s.vtt")};
  set_input_offsets(plan, {{"v.mp4", piece_at(8.8)}, {"a.m4a", piece_at(9.2)}});
  EXPECT_NEAR(plan.section->main_start, 1.2, 1e-9);
  EXPECT_NEAR(plan.section->audio_start, 0.8, 1e-9);
  // Running it again on the same plan shows that old offsets are replaced. The video would get 10
  // - 10.5 = -0.5 and is held at 0, and the audio falls from 0.8 to 0.
  set_input_offsets(plan, {{"v.mp4", piece_at(10.5)}});
  EXPECT_EQ(plan.section->main_start, 0.0) << "a piece starting after the section";
  EXPECT_EQ(plan.section->audio_start, 0.0) << "an audio stream without a piece";

  // Here the sound comes out of a single muxed stream, so the main offset alone is measured, 10 -
  // 7.5 = 2.5.
  AcceleratedPlan audio_only;
  audio_only.section = video::postprocess::SectionCut{.length = 2, .audio_start = 0.3, .start = 10};
  audio_only.audio_extract = video::postprocess::AudioExtract{};
  audio_only.streams = {planned(StreamRole::muxed, "u", "m.mp4")};
  set_input_offsets(audio_only, {{"m.mp4", piece_at(7.5)}});
  EXPECT_NEAR(audio_only.section->main_start, 2.5, 1e-9);
  EXPECT_EQ(audio_only.section->audio_start, 0.3) << "left as it was";
}

// The saved form is an object whose "streams" member maps file names to resume states. One entry
// that is not a state, such as the 7, makes the whole map unreadable instead of being skipped.
TEST(StreamResumeMap, OnlyAnObjectOfStatesReads) {
  engine::records::ResumeState saved;
  saved.url = "http://127.0.0.1:8/v.mp4";
  saved.part_path = "/save/.vandu-0123/v.mp4.vandupart";
  saved.final_path = "/save/.vandu-0123/v.mp4";
  const auto state = saved.to_value();
  ASSERT_TRUE(state.has_value());
  json::Object streams;
  streams.emplace("v.mp4", *state);
  json::Object whole;
  whole.emplace("streams", json::Value(streams));
  const auto read = stream_resume_map_from_value(json::Value(whole));
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->contains("v.mp4"));
  for (const char* text : {R"({"streams":[1]})", R"({"streams":"x"})", R"({"streams":{"v.mp4":7}})", R"([1])", "null"}) {
    EXPECT_FALSE(stream_resume_map_from_value(json::parse(text).value()).has_value()) << text;
  }
  EXPECT_FALSE(stream_resume_map_from_value(std::nullopt).has_value());
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
