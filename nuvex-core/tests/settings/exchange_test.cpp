// The export file and the diagnostics copy (secrets masked, mode 0600) and the import (masked or
// empty secrets and the program fields kept from the current document).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/settings/exchange.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::settings {
namespace {

using nuvex::testing::fixtures::TempDir;
using test::fake_source;

// Gives the fields that an import treats specially values that differ from the defaults, so a test
// can tell a value that was kept from one that was reset. The language is an ordinary field and
// shows the reset.
class Exchange : public ::testing::Test {
 protected:
  Exchange() : current(Settings::defaults(fake_source())) {
    current.proxy.password = "proxy-secret";
    current.hugging_face.token = "hf_current";
    current.shortcuts = {{"open", "Ctrl+O"}};
    current.antivirus.command = "/usr/bin/clamscan";
    current.antivirus.args = "--no-summary {file}";
    current.video.ytdlp_path = "/opt/yt-dlp";
    current.video.ffmpeg_path = "/opt/ffmpeg";
    current.general.language = "cs";
  }

  // What Core::import_settings does with a file: the patch merged into the current document.
  Settings imported(std::string_view file_text) {
    auto patch = import_patch(current, file_text, fake_source());
    EXPECT_TRUE(patch.has_value()) << patch.error().message();
    // The patch goes into a copy, so current stays the document every import in a test starts
    // from.
    Settings next = current;
    // If the import was refused, the null value put in its place is refused by apply_patch as
    // well, and the result is just the copy of current.
    EXPECT_TRUE(next.apply_patch(patch.value_or(json::Value{}), fake_source()).has_value());
    return next;
  }

  Settings current;
};

TEST_F(Exchange, ExportAndDiagnosticsMaskBothSecrets) {
  auto text = export_text(current);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find("proxy-secret"), std::string::npos);
  EXPECT_EQ(text->find("hf_current"), std::string::npos);
  // The two secrets are masked differently: the password becomes empty, while a token that is
  // present becomes "(set)". Comparing the whole text also proves that no other field was altered.
  Settings want = current;
  want.proxy.password = "";
  want.hugging_face.token = "(set)";
  EXPECT_EQ(*text, want.serialize_pretty().value());

  current.hugging_face.token.clear();
  EXPECT_EQ(masked_copy(current).hugging_face.token, "") << "an empty token stays empty";
}

TEST_F(Exchange, ExportFileIsWrittenForTheUserAlone) {
  auto dir = TempDir::create("settings-export").value();
  auto path = dir / "settings.json";
  // The file exists beforehand with wider rights, so the test shows that the write itself sets the
  // mode and does not keep the old one.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(path, "old").has_value());
  ::chmod(path.c_str(), 0644);
  auto text = export_text(current).value();
  ASSERT_TRUE(write_export_file(path, text).has_value());
  EXPECT_EQ(nuvex::testing::fixtures::read_text_file(path).value(), text);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the nine permission
  // bits.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  // Counts the entries of the folder: only settings.json may remain after the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file left behind";

  // The folder for the file is not created on demand; the write fails and the error names the
  // path.
  auto missing = write_export_file(dir / "no-such-folder" / "s.json", text);
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("no-such-folder"), std::string::npos) << missing.error();
}

// The text carries only masked secrets, so equality holds because the import fills both back in
// from the current document.
TEST_F(Exchange, ExportedFileImportsBackToTheCurrentDocument) {
  EXPECT_EQ(imported(export_text(current).value()), current);
}

TEST_F(Exchange, ImportResetsWhatTheFileLacksButKeepsShortcutsAndSecrets) {
  Settings next = imported(R"({"general":{"language":"de"},"shortcuts":{"quit":"Ctrl+Q"}})");
  Settings want = Settings::defaults(fake_source());
  want.general.language = "de";
  // Shortcuts merge by key, so an import can add "quit" or replace an entry, but it does not drop
  // "open", which the file lacks.
  want.shortcuts = {{"open", "Ctrl+O"}, {"quit", "Ctrl+Q"}};
  want.proxy.password = current.proxy.password;
  want.hugging_face.token = current.hugging_face.token;
  want.antivirus.command = current.antivirus.command;
  want.antivirus.args = current.antivirus.args;
  want.video.ytdlp_path = current.video.ytdlp_path;
  want.video.ffmpeg_path = current.video.ffmpeg_path;
  EXPECT_EQ(next, want);
}

TEST_F(Exchange, ImportTakesSecretsThatAreNeitherEmptyNorMasked) {
  Settings next = imported(R"({"proxy":{"password":"new-pw"},"huggingFace":{"token":"hf_new"}})");
  EXPECT_EQ(next.proxy.password, "new-pw");
  EXPECT_EQ(next.hugging_face.token, "hf_new");
  // The delimiter json is needed because the text contains )" after the word set, which would end
  // a plain raw string early.
  next = imported(R"json({"huggingFace":{"token":"(set)"}})json");
  // The token is hf_current and not hf_new, since this import starts again from current and not
  // from the result of the one before.
  EXPECT_EQ(next.hugging_face.token, "hf_current");
}

TEST_F(Exchange, ImportNeverChangesTheProgramsToRunAndSaysSo) {
  // Must exist before the import runs, so that the messages logged during it are captured.
  log::CapturedLog captured;
  Settings next = imported(R"({"antivirus":{"enabled":true,"kind":"custom","command":"/tmp/x.sh","args":"-rf /"},)"
                           R"("video":{"ytdlpPath":"/tmp/yt","ffmpegPath":"/tmp/ff","container":"mkv"}})");
  EXPECT_EQ(next.antivirus.command, "/usr/bin/clamscan");
  EXPECT_EQ(next.antivirus.args, "--no-summary {file}");
  EXPECT_EQ(next.video.ytdlp_path, "/opt/yt-dlp");
  EXPECT_EQ(next.video.ffmpeg_path, "/opt/ffmpeg");
  // The neighbours of the refused fields in the same sections are still taken: only the four
  // program fields are held back, not whole sections.
  EXPECT_TRUE(next.antivirus.enabled);
  EXPECT_EQ(next.antivirus.kind, AntivirusKind::custom);
  EXPECT_EQ(next.video.container, "mkv");
  for (const char* field : {"antivirus.command", "antivirus.args", "video.ytdlpPath", "video.ffmpegPath"}) {
    EXPECT_TRUE(captured.contains(field)) << field;
  }
  EXPECT_FALSE(captured.contains("/tmp/x.sh")) << "the refused value is not logged";

  // A patch from the settings pages still changes them.
  ASSERT_TRUE(next.apply_patch(json::Value(json::Object{{"video", json::Object{{"ytdlpPath", "/usr/bin/yt-dlp"}}}}),
                               fake_source())
                  .has_value());
  EXPECT_EQ(next.video.ytdlp_path, "/usr/bin/yt-dlp");
}

TEST_F(Exchange, ImportOfAFileThatDoesNotReadIsRefused) {
  auto not_json = import_patch(current, "not json", fake_source());
  ASSERT_FALSE(not_json.has_value());
  auto wrong = import_patch(current, R"({"general":null})", fake_source());
  ASSERT_FALSE(wrong.has_value());
  // The reason names no key here. The refusals of apply_patch do put the path in front, as in
  // "general.language: ...".
  EXPECT_EQ(wrong.error().reason, "invalid type: null, expected struct General");
}

}  // namespace
}  // namespace nuvex::core::settings
