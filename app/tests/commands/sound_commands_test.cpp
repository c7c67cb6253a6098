/*
 * Checks which files read_sound_file hands out as bytes and which message it gives for the others,
 * and that play_sound only validates its arguments. A path counts as chosen once choose has stored
 * it through update_settings, and make_file puts content on disk separately. The tests can
 * therefore set up a chosen file that does not exist, or an existing one of the wrong type or
 * size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/calls.hpp"
#include "support/core_app.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::CoreApp;
using testing::error_of;

// Chooses the three sound files and creates the files named in `create` with `size` bytes each.
void choose(CoreApp& c, const std::string& complete, const std::string& failed, const std::string& queue) {
  // Only the settings are changed here and no file is touched. The paths go in unescaped and must
  // hold no quote or backslash.
  std::string patch = R"({"patch":{"sounds":{"customComplete":")" + complete + R"(","customFailed":")" + failed +
                      R"(","customQueue":")" + queue + R"("}}})";
  ASSERT_TRUE(std::holds_alternative<JsonReply>(call(c.app, "update_settings", patch))) << patch;
}

void make_file(const std::filesystem::path& path, std::size_t size) {
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(path, std::string(size, 'a')));
}

std::string read_args(const std::string& path) { return R"({"path":")" + path + R"("})"; }

TEST(ReadSoundFile, ChecksRunInOrder) {
  CoreApp c = CoreApp::make();
  const std::string dir = c.dir.path().string();
  const std::string done = dir + "/Done.wav";
  const std::string failed = dir + "/failed.WAV";
  const std::string queue = dir + "/queue.wma";
  choose(c, done, failed, queue);
  make_file(failed, 10);
  make_file(queue, 10);
  struct Case {
    std::string path;
    std::string error;
  };
  // Each case passes the checks before the one that refuses it. The wma file is chosen and exists
  // but has the wrong type, while Done.wav is chosen and has a good type but was never created.
  const Case cases[] = {
      {dir + "/done.wav", "not a chosen sound file"},     // other letter case
      {done + " ", "not a chosen sound file"},            // a trailing space
      {"   ", "not a chosen sound file"},
      {queue, "not an audio file"},
      {done, std::generic_category().message(ENOENT)},   // chosen, then deleted
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(error_of(call(c.app, "read_sound_file", read_args(k.path))), k.error);
  }
  // The ending .WAV is accepted, so letter case does not matter for the type, although it does for
  // the path.
  Reply wav = call(c.app, "read_sound_file", read_args(failed));
  ASSERT_TRUE(std::holds_alternative<BytesReply>(wav)) << error_of(wav);
  EXPECT_EQ(std::get<BytesReply>(wav).bytes.size(), 10U);
}

TEST(ReadSoundFile, ABlankPathWithNothingChosenAndADotNameAreRefused) {
  CoreApp c = CoreApp::make();
  // An empty path must not match a sound that has not been chosen.
  EXPECT_EQ(error_of(call(c.app, "read_sound_file", read_args(""))), "not a chosen sound file");
  // A name made up of a leading dot and wav has no extension by the rules of
  // std::filesystem::path, so it is refused although it is chosen and exists.
  const std::string dot = c.dir.path().string() + "/.wav";
  choose(c, dot, "", "");
  make_file(dot, 4);
  EXPECT_EQ(error_of(call(c.app, "read_sound_file", read_args(dot))), "not an audio file");
}

TEST(ReadSoundFile, EightMebibytesComeBackExactAndOneByteMoreIsTooLarge) {
  CoreApp c = CoreApp::make();
  const std::string exact = c.dir.path().string() + "/exact.ogg";
  const std::string over = c.dir.path().string() + "/over.flac";
  choose(c, exact, over, "");
  // 8 * 1024 * 1024 is 8388608, and the limit itself is still allowed.
  make_file(exact, 8388608);
  make_file(over, 8388609);
  Reply got = call(c.app, "read_sound_file", read_args(exact));
  ASSERT_TRUE(std::holds_alternative<BytesReply>(got)) << error_of(got);
  EXPECT_EQ(std::get<BytesReply>(got).bytes, std::vector<std::uint8_t>(8388608, 'a'));
  EXPECT_EQ(error_of(call(c.app, "read_sound_file", read_args(over))), "the sound file is too large");
}

TEST(PlaySound, DoesNothingButNeedsAKind) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(testing::json_of(call(c.app, "play_sound", R"({"kind":"complete"})")), "null");
  // An optional sound may be null, whereas a missing kind is an error.
  EXPECT_EQ(testing::json_of(call(c.app, "play_sound", R"({"kind":"failed","completeSound":null})")), "null");
  EXPECT_EQ(error_of(call(c.app, "play_sound", "{}")), "invalid args `kind` for command `play_sound`: missing field `kind`");
}

}  // namespace
}  // namespace nuvex::app::commands
