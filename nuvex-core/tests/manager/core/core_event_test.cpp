/*
 * Pins the JSON in which events and download items are written, mostly by comparing whole strings,
 * so that a changed key, key order or default fails a test. Small builders supply the records,
 * text_of writes an event, and a parameterized suite takes the shorter events through the same
 * comparison. Further tests cover the parts of an item's request that must stay out of the text,
 * and the event type names.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core_event.hpp"

namespace nuvex::core::manager::core {
namespace {

store::DownloadItem sample_item() {
  store::DownloadItem item;
  item.id = "a1";
  item.kind = engine::records::DownloadKind::http;
  item.url = "https://example.test/f.zip";
  item.file_name = "f.zip";
  item.save_dir = "/tmp/d";
  item.size = 10;
  item.downloaded = 4;
  item.status = store::DownloadStatus::paused;
  item.category = "compressed";
  item.queue_id = "main";
  item.added_at = 1700000000000;
  item.connections = 8;
  item.mirrors = {"https://mirror.test/f.zip"};
  // Given a value so that its absence from the expected text proves something: an unset resume
  // state could be missing for that reason alone.
  item.resume = json::Value(json::Object{{"part_path", json::Value("/tmp/d/f.zip.vandupart")}});
  return item;
}

// Members without a value, such as finalUrl and error, are written as null. The request is
// different: without one its key is missing altogether.
constexpr std::string_view kItemWithoutRequest =
    R"({"id":"a1","kind":"http","url":"https://example.test/f.zip","finalUrl":null,"fileName":"f.zip",)"
    R"("saveDir":"/tmp/d","size":10,"downloaded":4,"status":"paused","error":null,"category":"compressed",)"
    R"("queueId":"main","description":"","referer":null,"addedAt":1700000000000,"lastTryAt":null,)"
    R"("finishedAt":null,"resumable":null,"relayCompatible":null,"connections":8,"speedLimit":0,"checksum":null,)"
    R"("trashed":false,"position":0,"mirrors":["https://mirror.test/f.zip"],"grabberProject":null,"media":null})";

std::string text_of(const CoreEvent& event) {
  // A failed write is recorded here, and the fallback text lets the calling test go on without
  // reading a missing value.
  auto text = json::write_text(event);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

TEST(CoreEventText, ItemWithoutRequestLeavesTheKeyOutAndNeverWritesResume) {
  EXPECT_EQ(text_of(event::ItemUpdated{sample_item()}),
            std::string(R"({"type":"itemUpdated","payload":)") + std::string(kItemWithoutRequest) + "}");
}

TEST(CoreEventText, ItemRequestIsWrittenWithoutItsSealedMembers) {
  store::DownloadItem item = sample_item();
  // Secrets stand at two levels, in the request itself and in its context, and both must be
  // stripped. The lower-case "cookie" header checks that header names are matched whatever their
  // case. Accept and X-A are ordinary headers and have to survive.
  auto request = json::parse(
      R"({"url":"https://example.test/f.zip","auth":{"user":"u","password":"p"},"proxy":{"host":"h","password":"q"},)"
      R"("cookies":"sid=1","headers":[["Authorization","Bearer t"],["Accept","*/*"],["cookie","c=2"]],)"
      R"("context":{"cookies":"x=1","headers":[["Proxy-Authorization","Basic z"],["X-A","1"]]}})");
  ASSERT_TRUE(request.has_value());
  item.request = *request;
  auto text = json::write_text(item);
  ASSERT_TRUE(text.has_value());
  // The keys inside the request come out sorted, with auth first and url last, although the input
  // begins with url. The request itself has a fixed place between grabberProject and media.
  const std::string want_request =
      R"("grabberProject":null,"request":{"auth":{"user":"u"},"context":{"headers":[["X-A","1"]]},)"
      R"("headers":[["Accept","*/*"]],"proxy":{"host":"h"},"url":"https://example.test/f.zip"},"media":null})";
  EXPECT_NE(text->find(want_request), std::string::npos) << *text;
  // These searches cover the whole item, so a secret copied to some other member would be found
  // too.
  EXPECT_EQ(text->find("password"), std::string::npos);
  EXPECT_EQ(text->find("Bearer"), std::string::npos);
}

struct GoldenCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only characters
  // that GoogleTest accepts there.
  const char* name;
  CoreEvent event;
  const char* text;
};

class CoreEventGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CoreEventGolden, WritesTheEnvelope) { EXPECT_EQ(text_of(GetParam().event), GetParam().text); }

// Fields left unset here appear in the expected text with their defaults, such as speedLimit 0 and
// a disabled schedule, so changing a default breaks that case.
store::Queue main_queue() {
  store::Queue q;
  q.id = "main";
  q.name = "Main queue";
  q.max_concurrent = 3;
  q.builtin = true;
  return q;
}

store::Category other_category() {
  store::Category c;
  c.id = "other";
  c.name = "Other";
  c.icon = "cat-other";
  c.builtin = true;
  c.position = 6;
  return c;
}

// An event without data has no payload key at all, while an unknown total inside a payload is
// written as null. Key style differs between payloads: queueFinished has queue_id, whereas the
// queue record has maxConcurrent.
INSTANTIATE_TEST_SUITE_P(
    Variants, CoreEventGolden,
    ::testing::Values(
        GoldenCase{"showMain", event::ShowMain{}, R"({"type":"showMain"})"},
        GoldenCase{"exitRequested", event::ExitRequested{}, R"({"type":"exitRequested"})"},
        GoldenCase{"itemsRemoved", event::ItemsRemoved{{"a", "b"}}, R"({"type":"itemsRemoved","payload":["a","b"]})"},
        GoldenCase{"queuesChanged", event::QueuesChanged{{main_queue()}},
                   R"({"type":"queuesChanged","payload":[{"id":"main","name":"Main queue","maxConcurrent":3,)"
                   R"("speedLimit":0,"position":0,"builtin":true,"schedule":{"enabled":false,)"
                   R"("startTime":null,"stopTime":null,"days":[],"onceDate":null,"retryFailed":false,)"
                   R"("onComplete":{"type":"none"},"wake":false},"running":false}]})"},
        GoldenCase{"categoriesChanged", event::CategoriesChanged{{other_category()}},
                   R"({"type":"categoriesChanged","payload":[{"id":"other","name":"Other","icon":"cat-other",)"
                   R"("extensions":[],"saveDir":null,"builtin":true,"position":6}]})"},
        GoldenCase{"queueFinished", event::QueueFinished{"main", "Main queue"},
                   R"({"type":"queueFinished","payload":{"queue_id":"main","name":"Main queue"}})"},
        GoldenCase{"postActionPending", event::PendingPostAction{store::post::Command{"echo hi"}, 60},
                   R"({"type":"postActionPending","payload":{"action":{"type":"command","value":"echo hi"},)"
                   R"("seconds":60}})"},
        GoldenCase{"playSound", event::PlaySound{"complete"}, R"({"type":"playSound","payload":{"kind":"complete"}})"},
        GoldenCase{"toolsProgress", event::ToolsProgress{"ffmpeg", 5, std::nullopt},
                   R"({"type":"toolsProgress","payload":{"tool":"ffmpeg","downloaded":5,"total":null}})"},
        GoldenCase{"clipboardUrls", event::ClipboardUrls{{"https://a.test/"}},
                   R"({"type":"clipboardUrls","payload":["https://a.test/"]})"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

TEST(CoreEventText, TypeNamesFollowTheDeclaredOrder) {
  EXPECT_EQ(event_type(event::ItemsAdded{}), "itemsAdded");
  EXPECT_EQ(event_type(event::MediaJob{}), "mediaJob");
  EXPECT_EQ(event_type(event::ExitRequested{}), "exitRequested");
  // The index counts from zero, so 27 is the twenty-eighth alternative. Adding or removing an
  // event type ahead of this one changes the number.
  EXPECT_EQ(CoreEvent(event::ExitRequested{}).index(), 27u);
}

TEST(CoreEventText, SettingsChangedCarriesTheWholeTree) {
  auto text = text_of(event::SettingsChanged{settings::Settings::defaults(settings::fixed_download_dir("/d"))});
  // Searching backwards from position 0 can match only at the very start, so the result is 0
  // exactly when the text begins with this prefix.
  EXPECT_EQ(text.rfind(R"({"type":"settingsChanged","payload":{)", 0), 0u) << text;
}

}  // namespace
}  // namespace nuvex::core::manager::core
