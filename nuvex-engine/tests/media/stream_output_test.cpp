/*
 * Checks the helpers that turn a finished stream into a file: the output name, the ffmpeg
 * arguments, the shortened error text and the content type. The last tests start real child
 * processes through sh and need no ffmpeg.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-engine/media/job/child_process.hpp"
#include "nuvex-engine/media/job/stream_output.hpp"

namespace nuvex::engine::media {
namespace {

struct NameCase {
  std::optional<std::string> requested;
  const char* extension;
  const char* expected;
};

class StreamFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(StreamFileName, FollowsTheRequestOrTheBaseName) {
  EXPECT_EQ(stream_file_name(GetParam().requested, "clip", GetParam().extension), GetParam().expected);
}

// An absent or blank name falls back to the base name clip. An ordinary extension such as .mkv is
// kept even when mp4 is offered, while a playlist extension is replaced. The last row loses its
// outer spaces and has its colon turned into an underscore.
const NameCase kNames[] = {
    {std::nullopt, "mp4", "clip.mp4"},
    {"   ", "ts", "clip.ts"},
    {"mine.mkv", "mp4", "mine.mkv"},
    {"index.m3u8", "mp4", "index.mp4"},
    {"Show.MPD", "mp4", "Show.mp4"},
    {"list.m3u", "m4a", "list.m4a"},
    {" a:b.mp4 ", "mp4", "a_b.mp4"},
};
INSTANTIATE_TEST_SUITE_P(Rows, StreamFileName, ::testing::ValuesIn(kNames));

TEST(Remux, MapsVideoFromTheFirstFileAndAudioFromTheSecondWhenThereIsOne) {
  const auto one = remux_arguments("ffmpeg", {"/w/track0.ts"}, "/o/v.mp4.remux.mp4");
  // The question mark makes a mapping optional, so ffmpeg does not fail on a file without video or
  // without audio.
  EXPECT_EQ(one, (std::vector<std::string>{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                            "/w/track0.ts", "-map", "0:v?", "-map", "0:a?", "-c", "copy", "-movflags",
                                            "+faststart", "-f", "mp4", "/o/v.mp4.remux.mp4"}));
  const auto three = remux_arguments("ffmpeg", {"/w/track0.mp4", "/w/track1.m4a", "/w/track2.m4a"}, "/o/x");
  // Skips the six leading arguments, from ffmpeg to -y. With several inputs the audio comes from
  // input 1, even when there is a third.
  EXPECT_EQ(std::vector<std::string>(three.begin() + 6, three.begin() + 16),
            (std::vector<std::string>{"-i", "/w/track0.mp4", "-i", "/w/track1.m4a", "-i", "/w/track2.m4a", "-map",
                                      "0:v?", "-map", "1:a?"}));
}

TEST(Remux, KeepsTheLastLinesOfTheErrorOutput) {
  EXPECT_EQ(last_lines("a\r\nb\nc\n", 5), "a | b | c");
  // Eight lines with a limit of five leave 4 to 8; the final newline does not count as an empty
  // line.
  EXPECT_EQ(last_lines("1\n2\n3\n4\n5\n6\n7\n8\n", 5), "4 | 5 | 6 | 7 | 8");
  EXPECT_EQ(last_lines("", 5), "");
  // A byte that is not valid UTF-8 becomes the replacement character, three bytes long.
  EXPECT_EQ(last_lines("bad \xff byte", 5), "bad \xEF\xBF\xBD byte");
}

TEST(Remux, ContentTypesFollowTheTrackContainer) {
  EXPECT_EQ(content_type_of("ts"), "video/mp2t");
  EXPECT_EQ(content_type_of("mp4"), "video/mp4");
  EXPECT_EQ(content_type_of("m4a"), "audio/mp4");
  EXPECT_EQ(content_type_of("aac"), "audio/aac");
  EXPECT_EQ(content_type_of("mp3"), "audio/mpeg");
}

TEST(ChildProcess, ReportsExitCodesSignalsAndPrograms) {
  auto exited = run_child({"sh", "-c", "echo oops >&2; exit 3"}, true, {});
  ASSERT_TRUE(exited.has_value());
  EXPECT_EQ(exit_status_text(*exited), "exit code: 3");
  EXPECT_EQ(exited->stderr, "oops\n");
  // The shell kills itself, so there is a signal to report and no exit code.
  auto killed = run_child({"sh", "-c", "kill -9 $$"}, false, {});
  ASSERT_TRUE(killed.has_value());
  EXPECT_EQ(exit_status_text(*killed), "signal: 9");
  // A program that cannot be started is an error and not an exit status; stopped stays false to
  // tell it from a requested stop.
  auto missing = run_child({"/nonexistent/ffmpeg", "-version"}, false, {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().stopped);
  EXPECT_EQ(missing.error().text, "No such file or directory");
  EXPECT_FALSE(probe_ffmpeg("/nonexistent/ffmpeg"));
}

TEST(ChildProcess, AStopKillsTheChildsGroup) {
  std::stop_source stop;
  std::thread stopper([&] { stop.request_stop(); });
  // The shell waits for a sleep in the background. Killing the shell alone would leave that sleep
  // running, so the whole group has to end.
  auto ended = run_child({"sh", "-c", "sleep 600 & wait"}, true, stop.get_token());
  // Joined before the assertions, because an early return with a joinable thread would terminate
  // the program.
  stopper.join();
  ASSERT_FALSE(ended.has_value());
  EXPECT_TRUE(ended.error().stopped);
}

}  // namespace
}  // namespace nuvex::engine::media
