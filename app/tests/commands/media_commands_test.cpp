/*
 * Sends media_inspect an existing text file and a video path that was never created, and compares
 * the whole reply as text, so field names, field order and default values are all pinned. A second
 * test covers arguments that are no list of paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The media inspection command over a Core whose tools search an empty PATH and install from no
// host: documents are answered from the file system, media paths get `converter`.
namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

TEST(MediaInspectCommand, AnswersOneRecordPerPathInOrder) {
  CoreApp c = CoreApp::make();
  const fs::path notes = c.dir.path() / "notes.txt";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(notes, "hello"));
  // This file is never written. It still gets a record, with size 0 and a kind that can come only
  // from its name.
  const std::string clip = (c.dir.path() / "clip.mp4").string();
  const std::string args = R"({"paths":[")" + notes.string() + R"(",")" + clip + R"("]})";
  // The stretch between ext and problem is the same in both records, since neither file has been
  // probed for streams or dimensions.
  const std::string empty = R"("width":null,"height":null,"duration":null,"fps":null,"videoCodec":null,"audioCodec":null,)"
                            R"("videoKbps":null,"audioKbps":null,"hasAudio":false,"hasAlpha":false,"hasCover":false,)"
                            R"("pixFmt":null,"tiled":false,"folder":false,"targets":[],)";
  EXPECT_EQ(json_of(call(c.app, "media_inspect", args)),
            R"([{"path":")" + notes.string() + R"(","name":"notes.txt","size":5,"kind":"other","ext":"txt",)" + empty +
                R"("problem":null},{"path":")" + clip + R"(","name":"clip.mp4","size":0,"kind":"video","ext":"mp4",)" + empty +
                R"("problem":"converter"}])");
  // No paths give an empty array, not null or an error.
  EXPECT_EQ(json_of(call(c.app, "media_inspect", R"({"paths":[]})")), "[]");
}

TEST(MediaInspectCommand, PathsMustBeAnArrayOfTexts) {
  CoreApp c = CoreApp::make();
  // A single text is not accepted as a list of one path.
  EXPECT_EQ(error_of(call(c.app, "media_inspect", R"({"paths":"x"})")),
            "invalid args `paths` for command `media_inspect`: invalid type: string \"x\", expected a sequence");
  EXPECT_EQ(error_of(call(c.app, "media_inspect", R"({})")),
            "invalid args `paths` for command `media_inspect`: missing field `paths`");
}

}  // namespace
}  // namespace nuvex::app::commands
