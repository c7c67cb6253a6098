/*
 * Runs one parameterised test over a table of unreadable arguments. Each row names a command, the
 * JSON sent to it and the full error text expected back. For each row the test builds a fresh
 * Core, subscribes to its events, makes the call, and then checks the error, the event queue and
 * the stored items. A new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/calls.hpp"
#include "support/core_app.hpp"

// The add commands' arguments: the first that cannot be read answers, naming its key and the
// command, and no Core operation runs (no event is announced).
namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::CoreApp;
using testing::error_of;

struct ArgCase {
  // The views point at string literals, which live as long as the program, so copying a row is
  // cheap and leaves nothing dangling.
  std::string_view name;
  std::string_view args;
  // Compared in full, so a change of wording, quoting or key name fails the row.
  std::string_view error;
};
// GoogleTest finds this by the argument's namespace, so it must stay beside ArgCase. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name << ' ' << c.args; }

// Empty because it only ties the row type to the TEST_P below.
class AddCommandArguments : public ::testing::TestWithParam<ArgCase> {};

TEST_P(AddCommandArguments, AreRefusedBeforeAnyCoreCall) {
  const ArgCase& c = GetParam();
  CoreApp app = CoreApp::make();
  // Subscribed before the call, so that an event announced during it would be waiting in the
  // receiver.
  auto events = app.core->subscribe();
  EXPECT_EQ(error_of(call(app.app, std::string(c.name), c.args)), c.error);
  // Does not wait: it sees what was announced by the time the call returned.
  EXPECT_FALSE(events.try_recv().has_value());
  // The predicate accepts every item, so an empty result means that nothing was stored at all.
  EXPECT_TRUE(app.core->item_ids_where([](const core::store::DownloadItem&) { return true; }).empty());
}

const ArgCase kArgCases[] = {
    {"add_url", R"({})", "invalid args `args` for command `add_url`: missing field `args`"},
    {"add_url", R"({"args":{"referer":"https://h/"}})", "invalid args `args` for command `add_url`: missing field `url`"},
    {"add_url", R"({"args":{"url":"https://h/f","fileName":3}})",
     "invalid args `args` for command `add_url`: invalid type: integer `3`, expected a string"},
    {"add_url", R"({"args":["https://h/f"]})",
     "invalid args `args` for command `add_url`: invalid length 1, expected struct AddUrlArgs with 5 elements"},
    {"get_capture", R"({})", "invalid args `id` for command `get_capture`: missing field `id`"},
    {"reprobe_capture", R"({"username":"u"})", "invalid args `id` for command `reprobe_capture`: missing field `id`"},
    {"reprobe_capture", R"({"id":"c","password":1})",
     "invalid args `password` for command `reprobe_capture`: invalid type: integer `1`, expected a string"},
    {"confirm_capture", R"({"decision":{"mode":null}})",
     "invalid args `decision` for command `confirm_capture`: invalid type: null, expected adjacently tagged enum "
     "StartMode"},
    {"confirm_capture", R"({"decision":[7]})",
     "invalid args `decision` for command `confirm_capture`: invalid type: integer `7`, expected a string"},
    {"cancel_capture", R"({"id":null})", "invalid args `id` for command `cancel_capture`: invalid type: null, expected a string"},
    {"batch_from_text", R"({})", "invalid args `text` for command `batch_from_text`: missing field `text`"},
    {"batch_from_pattern", R"({})", "invalid args `pattern` for command `batch_from_pattern`: missing field `pattern`"},
    {"get_batch", R"({})", "invalid args `id` for command `get_batch`: missing field `id`"},
    {"confirm_batch", R"({"decision":{"urls":null}})",
     "invalid args `decision` for command `confirm_batch`: invalid type: null, expected a sequence"},
    {"confirm_batch", R"({"decision":["b1",[],null,{"type":"now"},{},null]})",
     "invalid args `decision` for command `confirm_batch`: invalid length 6, expected fewer elements in array"},
    {"cancel_batch", R"({})", "invalid args `id` for command `cancel_batch`: missing field `id`"},
    {"get_video", R"({})", "invalid args `id` for command `get_video`: missing field `id`"},
    {"open_video_url", R"({})", "invalid args `url` for command `open_video_url`: missing field `url`"},
    {"confirm_video", R"({})", "invalid args `decision` for command `confirm_video`: missing field `decision`"},
    {"confirm_video", R"({"decision":{"entries":["https://v.test/1",2]}})",
     "invalid args `decision` for command `confirm_video`: data did not match any variant of untagged enum VideoEntryIn"},
    {"confirm_video", R"({"decision":{"mode":null}})",
     "invalid args `decision` for command `confirm_video`: invalid type: null, expected adjacently tagged enum StartMode"},
    {"confirm_video", R"({"decision":["c","p",null,null,null,null,null,null,[],{"type":"now"},null,false,null,null,null]})",
     "invalid args `decision` for command `confirm_video`: invalid length 15, expected fewer elements in array"},
    {"confirm_video", R"({"decision":"https://v.test/w"})",
     "invalid args `decision` for command `confirm_video`: invalid type: string \"https://v.test/w\", expected struct "
     "VideoDecision"},
    {"confirm_video", R"({"decision":{"section":{"end":"1:23"}}})",
     "invalid args `decision` for command `confirm_video`: missing field `start`"},
    {"cancel_video", R"({})", "invalid args `id` for command `cancel_video`: missing field `id`"},
    {"add_stream", R"({})", "invalid args `args` for command `add_stream`: missing field `args`"},
    {"add_stream", R"({"args":{"pageUrl":"https://h/p"}})",
     "invalid args `args` for command `add_stream`: missing field `stream`"},
    {"add_stream", R"({"args":{"stream":{"kind":"hls"}}})", "invalid args `args` for command `add_stream`: missing field `url`"},
    {"add_stream", R"({"args":{"stream":{"url":"https://h/a.m3u8"}}})",
     "invalid args `args` for command `add_stream`: missing field `kind`"},
    {"add_stream", R"({"args":{"stream":["https://h/a.m3u8","hls"]}})",
     "invalid args `args` for command `add_stream`: invalid length 2, expected struct SniffedStream with 5 elements"},
};
// Registers one test per row. Without this line the TEST_P above would have no cases to run.
INSTANTIATE_TEST_SUITE_P(Rows, AddCommandArguments, ::testing::ValuesIn(kArgCases));

}  // namespace
}  // namespace nuvex::app::commands
