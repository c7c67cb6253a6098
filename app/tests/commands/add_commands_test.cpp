/*
 * Checks what the pages get back from the add, capture, ZIP, batch, video and stream commands, and
 * what the Core holds afterwards. A typical test builds an address with at, quotes it with
 * json_text, sends it with call, and reads the reply through value_of and text_at. Where events
 * matter, the test subscribes before the call and drains the receiver after it. Each test makes
 * its own CoreApp, so ids, pending requests and items do not mix; the last test uses an app that
 * has no Core.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "nuvex-engine/records/download_kind.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"

// The add commands through the dispatcher against a Core in a temporary folder. Addresses point at
// the discard port of the loopback, so a probe or a started download fails at once and nothing
// leaves the machine.
namespace nuvex::app::commands {
namespace {

using core::manager::core::CoreEvent;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

constexpr std::string_view kHost = "http://127.0.0.1:9";

std::string at(std::string_view path) { return std::string(kHost) + std::string(path); }

// A JSON string literal of the text (quotes and backslashes escaped; the texts here hold no
// control characters but tab and line breaks).
std::string json_text(std::string_view text) {
  // The surrounding quotes are part of the result, so callers must not add their own. Raw tabs and
  // line breaks are not allowed inside a JSON string; without the escapes the argument would fail
  // to parse before the command could trim it.
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

json::Value value_of(const Reply& reply) {
  auto parsed = json::parse(json_of(reply));
  // Records the failure with the raw reply and goes on with a default value, so the later checks
  // still run.
  if (!parsed) ADD_FAILURE() << json_of(reply);
  return parsed ? *parsed : json::Value();
}

std::string text_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  // Stands for a missing key, a null and a value that is no string, so the comparison fails with
  // readable text.
  return v && v->as_string() ? *v->as_string() : "(none)";
}

bool is_null_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  // False when the key is absent, which tells a null that was written from a field that was left
  // out.
  return v && v->is_null();
}

// The event types announced so far.
std::vector<std::string> drain(concurrency::BroadcastReceiver<CoreEvent>& events) {
  // Takes what is waiting without blocking and leaves the receiver empty, so a later call gives
  // only newer events.
  std::vector<std::string> types;
  while (auto event = events.try_recv()) types.emplace_back(core::manager::core::event_type(*event));
  return types;
}

std::size_t pending_captures(const CoreApp& c) { return c.core->bootstrap().captures.size(); }

// --- add_url ----------------------------------------------------------------------------------

TEST(AddUrlCommand, RefusesAnEmptyOrBareAddressWithoutCallingTheCore) {
  struct Case {
    std::string_view url;
    std::string_view error;
  };
  // The first two rows are empty once trimmed. The last has no "://" and its capitals do not match
  // the prefix "magnet:", so it is refused like a bare host name.
  const Case cases[] = {
      {"", "Enter an address"},
      {" \t\r\n ", "Enter an address"},
      {"example.com/a.zip", "The address must start with http://, https://, ftp:// or magnet:"},
      {"MAGNET:?xt=urn:btih:0123", "The address must start with http://, https://, ftp:// or magnet:"},
  };
  CoreApp c = CoreApp::make();
  // One receiver serves all the rows, so the single check after the loop covers every call.
  auto events = c.core->subscribe();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.url));
    EXPECT_EQ(error_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(k.url) + "}}")), k.error);
  }
  EXPECT_TRUE(drain(events).empty());
  EXPECT_EQ(pending_captures(c), 0U);
}

TEST(AddUrlCommand, PassesTheTrimmedAddressOnAndAnswersThePendingCapture) {
  struct Case {
    std::string typed;
    std::string address;
  };
  // Only the ends are trimmed: the space after "see:" stays. Letter case is kept, and ftps passes
  // although the refusal text does not list it.
  const Case cases[] = {
      {" \t\r\n" + at("/a.zip") + " \n\t", at("/a.zip")},
      {"ftps://127.0.0.1:9/f.bin", "ftps://127.0.0.1:9/f.bin"},
      {"HTTP://127.0.0.1:9/F.BIN", "HTTP://127.0.0.1:9/F.BIN"},
      {"see: " + at("/y"), "see: " + at("/y")},  // "://" after other words is enough
  };
  CoreApp c = CoreApp::make();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // A new receiver for each row, so the captureRequested found below belongs to this call and
    // not to an earlier row.
    auto events = c.core->subscribe();
    json::Value capture = value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(k.typed) + "}}"));
    EXPECT_EQ(text_at(capture, "url"), k.address);
    EXPECT_EQ(text_at(capture, "source"), "manual");
    // A missing id would read as "(none)", 6 characters long, and stop the test here before the id
    // is used for a lookup.
    ASSERT_EQ(text_at(capture, "id").size(), 32U);
    auto types = drain(events);
    // Searched for, not compared as a whole list, because other events may stand beside it.
    EXPECT_NE(std::find(types.begin(), types.end(), "captureRequested"), types.end());
    EXPECT_EQ(c.core->get_capture(text_at(capture, "id")).has_value(), true);
  }
}

TEST(AddUrlCommand, AMagnetLinkInLowerCaseIsHandedToTheTorrentWindow) {
  CoreApp c = CoreApp::make();
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
  // The spaces and the line break must go, while the link itself comes back unchanged.
  json::Value stub = value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text("  " + magnet + "\n") + "}}"));
  EXPECT_EQ(text_at(stub, "url"), magnet);
  EXPECT_EQ(text_at(stub, "kind"), "torrent");
}

TEST(AddUrlCommand, AnEmptyFileNameIsNotGivenWhileAnEmptyRefererPassesAsItCame) {
  CoreApp c = CoreApp::make();
  // The two empty fields are treated differently: an empty fileName counts as absent, an empty
  // referer is kept as "". The username and password only have to be accepted, as the reply is not
  // checked for them.
  json::Value capture = value_of(call(
      c.app, "add_url",
      "{\"args\":{\"url\":" + json_text(at("/files/report.zip")) +
          ",\"referer\":\"\",\"username\":\"\",\"password\":\"secret\",\"fileName\":\"\"}}"));
  EXPECT_EQ(text_at(capture, "fileName"), "report.zip");  // from the address, not an empty name
  EXPECT_EQ(text_at(capture, "referer"), "");
}

TEST(AddUrlCommand, AGivenFileNameIsProposedMadeSafe) {
  CoreApp c = CoreApp::make();
  json::Value capture =
      value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(at("/a.bin")) + ",\"fileName\":\"../x.bin\"}}"));
  // Leaves the exact name open and checks only the rule: no slash, and not the parent folder, so
  // the name cannot lead out of the save folder.
  const std::string name = text_at(capture, "fileName");
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  EXPECT_NE(name, "..");
}

// --- The capture window -------------------------------------------------------------------------

TEST(CaptureCommands, AnUnknownConfirmedOrCancelledCaptureIsNullAndConfirmingItExpires) {
  CoreApp c = CoreApp::make();
  // Each call adds a new capture and returns its id, giving one to confirm and one to cancel.
  auto id_of = [&](std::string_view path) {
    return text_at(value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(at(path)) + "}}")), "id");
  };
  const std::string confirmed = id_of("/one.bin");
  const std::string cancelled = id_of("/two.bin");
  EXPECT_EQ(text_at(value_of(call(c.app, "get_capture", "{\"id\":\"" + confirmed + "\"}")), "id"), confirmed);

  // With the mode "later" the item is stored but not started, hence the status "idle".
  json::Value item =
      value_of(call(c.app, "confirm_capture", "{\"decision\":{\"id\":\"" + confirmed + "\",\"mode\":{\"type\":\"later\"}}}"));
  EXPECT_EQ(text_at(item, "fileName"), "one.bin");
  EXPECT_EQ(text_at(item, "status"), "idle");
  // The first confirmation used the capture up. This decision has no mode and is still readable,
  // so the error comes from the lookup and not from the arguments.
  EXPECT_EQ(error_of(call(c.app, "confirm_capture", "{\"decision\":{\"id\":\"" + confirmed + "\"}}")), "capture expired");
  // The second round cancels an id that is already gone and must answer the same null.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(json_of(call(c.app, "cancel_capture", "{\"id\":\"" + cancelled + "\"}")), "null");

  for (const std::string& id : {confirmed, cancelled, std::string("never-issued")}) {
    EXPECT_EQ(json_of(call(c.app, "get_capture", "{\"id\":\"" + id + "\"}")), "null") << id;
  }
  // A decision without any field, as an object or as an array, is still read; it fails only
  // because no capture matches.
  EXPECT_EQ(error_of(call(c.app, "confirm_capture", R"({"decision":{}})")), "capture expired");
  EXPECT_EQ(error_of(call(c.app, "confirm_capture", R"({"decision":[]})")), "capture expired");
}

TEST(CaptureCommands, ReprobeWithOnlyTheIdOrAnUnknownIdAnswersNull) {
  CoreApp c = CoreApp::make();
  const std::string id = text_at(value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(at("/r.bin")) + "}}")), "id");
  // The null reply is the same for a known and an unknown id, so it tells the page nothing about
  // whether a probe was started.
  EXPECT_EQ(json_of(call(c.app, "reprobe_capture", "{\"id\":\"" + id + "\"}")), "null");
  EXPECT_EQ(json_of(call(c.app, "reprobe_capture", "{\"id\":\"" + id + "\",\"username\":null,\"password\":null}")), "null");
  EXPECT_EQ(json_of(call(c.app, "reprobe_capture", R"({"id":"nope","username":"u","password":"p"})")), "null");
  // Neither the repeated calls nor the one for another id may remove the pending capture.
  EXPECT_TRUE(c.core->get_capture(id).has_value());
}

// --- The ZIP peek -------------------------------------------------------------------------------

TEST(ZipCommands, AnIndexThatIsNoU32IsRefusedBeforeAnyFetch) {
  CoreApp c = CoreApp::make();
  const std::string id = text_at(value_of(call(c.app, "add_url", "{\"args\":{\"url\":" + json_text(at("/a.zip")) + "}}")), "id");
  // The index goes into the JSON as raw text, so "\"3\"" sends a string and not a number. The
  // greatest u32 is 4294967295; the last row is one above it. A number of the right kind but out
  // of range is an "invalid value", anything else an "invalid type".
  const struct {
    std::string_view index;
    std::string_view why;
  } rows[] = {
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"1.5", "invalid type: floating point `1.5`, expected u32"},
      {"\"3\"", "invalid type: string \"3\", expected u32"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& row : rows) {
    const std::string index(row.index);
    // Both commands must give the same reason for the same index; only the command name differs.
    EXPECT_EQ(error_of(call(c.app, "extract_zip_file", "{\"id\":\"" + id + "\",\"index\":" + index + ",\"dir\":\"/d\"}")),
              "invalid args `index` for command `extract_zip_file`: " + std::string(row.why));
    EXPECT_EQ(error_of(call(c.app, "cancel_zip_file", "{\"id\":\"" + id + "\",\"index\":" + index + "}")),
              "invalid args `index` for command `cancel_zip_file`: " + std::string(row.why));
  }
  // No listing was read for any of them.
  EXPECT_EQ(c.core->capture_zip_listing(id).value(), nullptr);
}

TEST(ZipCommands, AnUnknownCaptureIsCancelledAndStoppingNothingAnswersNull) {
  CoreApp c = CoreApp::make();
  // For an id that names no capture, the commands that read the archive answer the text for a
  // cancelled peek, not a separate "not found" error.
  EXPECT_EQ(error_of(call(c.app, "zip_contents", R"({"id":"never-issued"})")), "zip:cancelled");
  EXPECT_EQ(error_of(call(c.app, "extract_zip_file", R"({"id":"never-issued","index":0,"dir":"/d"})")), "zip:cancelled");
  // The greatest u32 passes the index check, and stopping an extraction that does not exist is no
  // error.
  EXPECT_EQ(json_of(call(c.app, "cancel_zip_file", R"({"id":"never-issued","index":4294967295})")), "null");
}

// --- The batch window ---------------------------------------------------------------------------

TEST(BatchCommands, TextWithoutAddressesFindsNoneAndAnnouncesNothing) {
  CoreApp c = CoreApp::make();
  auto events = c.core->subscribe();
  // The last text holds a host without a scheme and a magnet link with a capital M; neither counts
  // as an address.
  for (std::string_view text : {"", " \n\t ", "just words, example.com and Magnet:?xt=1"}) {
    EXPECT_EQ(error_of(call(c.app, "batch_from_text", "{\"text\":" + json_text(text) + "}")), "No addresses found") << text;
  }
  EXPECT_TRUE(drain(events).empty());
}

TEST(BatchCommands, RepeatedLinksOfATextMakeOneEntryEach) {
  CoreApp c = CoreApp::make();
  auto events = c.core->subscribe();
  const std::string a = at("/a.zip");
  const std::string b = at("/b.zip");
  // The text is a, b, a, a, parted by a line break, a tab and a space. Two entries remain, in the
  // order in which they first appear.
  json::Value batch =
      value_of(call(c.app, "batch_from_text", "{\"text\":" + json_text(a + "\n" + b + "\t" + a + " " + a) + "}"));
  EXPECT_EQ(text_at(batch, "title"), "Links from text");
  EXPECT_TRUE(is_null_at(batch, "pageUrl"));
  const json::Value* entries = batch.find("entries");
  ASSERT_TRUE(entries && entries->as_array());
  // Must stop the test on a wrong count, because the lines below index into the array.
  ASSERT_EQ(entries->as_array()->size(), 2U);
  EXPECT_EQ(text_at((*entries->as_array())[0], "url"), a);
  EXPECT_EQ(text_at((*entries->as_array())[1], "url"), b);
  EXPECT_EQ(text_at((*entries->as_array())[0], "fileName"), "a.zip");
  // The whole list is compared, so the batch must announce itself once and nothing else.
  EXPECT_EQ(drain(events), std::vector<std::string>{"batchRequested"});
}

TEST(BatchCommands, ConfirmingTwiceAnswersTheCountThenExpires) {
  CoreApp c = CoreApp::make();
  const std::string a = at("/a.zip");
  const std::string b = at("/b.zip");
  const std::string id = text_at(value_of(call(c.app, "batch_from_text", "{\"text\":" + json_text(a + " " + b) + "}")), "id");
  // The addresses are picked in the reverse of their order in the text, which must not matter.
  const std::string decision =
      "{\"decision\":{\"id\":\"" + id + "\",\"urls\":[" + json_text(b) + "," + json_text(a) + "],\"mode\":{\"type\":\"later\"}}}";
  EXPECT_EQ(json_of(call(c.app, "confirm_batch", decision)), "2");
  // The same decision again: the batch was used up by the first confirmation, so it is not found.
  EXPECT_EQ(error_of(call(c.app, "confirm_batch", decision)), "batch expired");
  EXPECT_EQ(json_of(call(c.app, "get_batch", "{\"id\":\"" + id + "\"}")), "null");
  // Still two items, so the refused second confirmation added none.
  EXPECT_EQ(c.core->item_ids_where([](const core::store::DownloadItem&) { return true; }).size(), 2U);
}

TEST(BatchCommands, PatternsGetAndCancel) {
  CoreApp c = CoreApp::make();
  json::Value batch = value_of(call(c.app, "batch_from_pattern", "{\"pattern\":" + json_text(at("/p[1-3].bin")) + "}"));
  const std::string id = text_at(batch, "id");
  // [1-3] includes both ends: p1.bin, p2.bin and p3.bin.
  ASSERT_EQ(batch.find("entries")->as_array()->size(), 3U);
  // Compares the whole value, so the window that asks later must get exactly what the creating
  // call answered.
  EXPECT_EQ(value_of(call(c.app, "get_batch", "{\"id\":\"" + id + "\"}")), batch);
  EXPECT_EQ(json_of(call(c.app, "cancel_batch", "{\"id\":\"" + id + "\"}")), "null");
  EXPECT_EQ(json_of(call(c.app, "get_batch", "{\"id\":\"" + id + "\"}")), "null");
  EXPECT_EQ(json_of(call(c.app, "cancel_batch", R"({"id":"never-issued"})")), "null");
  const std::string refused = error_of(call(c.app, "batch_from_pattern", "{\"pattern\":" + json_text(at("/p[1-10:0].bin")) + "}"));
  // rfind with position 0 looks only at the start, so this is a prefix check; the rest of the text
  // is left open.
  EXPECT_EQ(refused.rfind("invalid range", 0), 0U) << refused;
}

// --- Video requests and streams ---------------------------------------------------------------

TEST(VideoCommands, AnEmptyAddressStillOpensARequestAndEachCallItsOwn) {
  CoreApp c = CoreApp::make();
  auto events = c.core->subscribe();
  // The address is not checked at this point: the request opens with an empty page address, no
  // title and no streams.
  json::Value first = value_of(call(c.app, "open_video_url", R"({"url":""})"));
  json::Value second = value_of(call(c.app, "open_video_url", R"({"url":""})"));
  EXPECT_EQ(text_at(first, "pageUrl"), "");
  EXPECT_TRUE(is_null_at(first, "title"));
  EXPECT_EQ(first.find("streams")->as_array()->size(), 0U);
  EXPECT_EQ(text_at(first, "id").size(), 32U);
  EXPECT_NE(text_at(first, "id"), text_at(second, "id"));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(drain(events), (std::vector<std::string>{"videoRequested", "videoRequested"}));

  const std::string id = text_at(first, "id");
  EXPECT_EQ(text_at(value_of(call(c.app, "get_video", "{\"id\":\"" + id + "\"}")), "id"), id);
  // Cancelling is repeatable: the second call finds nothing and still answers null.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(json_of(call(c.app, "cancel_video", "{\"id\":\"" + id + "\"}")), "null");
  EXPECT_EQ(json_of(call(c.app, "get_video", "{\"id\":\"" + id + "\"}")), "null");
}

// Bare addresses and objects mixed, then one video: the reply is the number made, nothing more.
TEST(VideoCommands, ConfirmingAnswersTheNumberOfDownloadsMade) {
  CoreApp c = CoreApp::make();
  // One bare address and one object make two entries, so the reply is 2.
  EXPECT_EQ(json_of(call(c.app, "confirm_video",
                         R"({"decision":{"entries":["https://v.test/1",{"url":"https://v.test/2","title":"Two","index":2}],)"
                         R"("mode":{"type":"later"}}})")),
            "2");
  // Without entries the page address itself makes one download. The mode comes here in its array
  // form, tag first and content second.
  EXPECT_EQ(json_of(call(c.app, "confirm_video", R"({"decision":{"pageUrl":"https://v.test/w","mode":["later",null]}})")), "1");
  // Counts both confirmations together, 2 + 1 = 3, and only items stored as videos.
  EXPECT_EQ(c.core->item_ids_where([](const core::store::DownloadItem& item) {
              return item.kind == engine::records::DownloadKind::video;
            }).size(),
            3U);
}

TEST(StreamCommand, AbsentOrNullPageAndTitlePassNone) {
  CoreApp c = CoreApp::make();
  // The tail follows the stream inside `args`: the empty one leaves both keys out, the other sends
  // them as null. Both must give the same item.
  for (std::string_view tail : {"", R"(,"pageUrl":null,"title":null)"}) {
    SCOPED_TRACE(std::string(tail));
    json::Value item = value_of(call(
        c.app, "add_stream",
        "{\"args\":{\"stream\":{\"url\":" + json_text(at("/v/clip.mp4")) + ",\"kind\":\"file\"}" + std::string(tail) + "}}"));
    EXPECT_EQ(text_at(item, "fileName"), "clip.mp4");
    EXPECT_TRUE(is_null_at(item, "referer"));
    // The kind sent with the stream, "file", is not the item's kind: a direct file becomes an
    // "http" item.
    EXPECT_EQ(text_at(item, "kind"), "http");
  }
}

TEST(StreamCommand, AnHlsStreamIsNamedByTheTitleAndRefersToItsPage) {
  CoreApp c = CoreApp::make();
  // The arguments come as arrays read by position: the stream with its 5 elements, then the page,
  // then the title. Unused places in the stream must be filled with null, since a shorter array is
  // refused.
  json::Value item = value_of(call(c.app, "add_stream",
                                   "{\"args\":[[" + json_text(at("/live/index.m3u8")) + ",\"hls\",null,null,null]," +
                                       json_text(at("/watch")) + ",\"A film\"]}"));
  EXPECT_EQ(text_at(item, "kind"), "hls");
  // The title wins over the name in the address, and the ending is that of the finished video, not
  // .m3u8.
  EXPECT_EQ(text_at(item, "fileName"), "A film.mp4");
  EXPECT_EQ(text_at(item, "referer"), at("/watch"));
  EXPECT_EQ(item.find("queueId")->is_null(), true);
}

// --- Without a Core -----------------------------------------------------------------------------

TEST(AddCommands, WithoutACoreAnswerTheStateErrorBeforeReadingArguments) {
  // No Core is set on this app, so every command below must stop at its state lookup.
  auto app = std::make_shared<HeadlessApp>();
  for (std::string_view name : {"add_url", "get_capture", "reprobe_capture", "confirm_capture", "cancel_capture",
                                "batch_from_text", "batch_from_pattern", "get_batch", "confirm_batch", "cancel_batch",
                                "get_video", "open_video_url", "confirm_video", "cancel_video", "add_stream", "zip_contents",
                                "extract_zip_file", "cancel_zip_file"}) {
    // The empty object lacks fields that these commands need, such as `args` or `id`. Getting the
    // state error and not "missing field" shows that the state is looked up before the arguments
    // are read.
    EXPECT_EQ(error_of(call(app, std::string(name), "{}")),
              "state not managed: `core` for command `" + std::string(name) + "`");
  }
}

}  // namespace
}  // namespace nuvex::app::commands
