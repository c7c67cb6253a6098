// A path that is not UTF-8 cannot be written. In a list the record holding it is left out, logged
// with its id, so one bad folder never empties a window; a single record holding it fails with
// "path contains invalid UTF-8 characters", as the command answering it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/item_details.hpp"

namespace nuvex::app::records {
namespace {

namespace mc = core::manager::core;
using core::store::DownloadItem;

constexpr std::string_view kBadPath = "path contains invalid UTF-8 characters";

DownloadItem item(const std::string& id, const char* folder) {
  DownloadItem d;
  d.id = id;
  d.url = "https://example.test/" + id;
  d.file_name = id + ".bin";
  d.save_dir = folder;
  d.category = "other";
  return d;
}

std::vector<std::string> ids_in(const json::Value& list) {
  std::vector<std::string> ids;
  for (const auto& e : *list.as_array()) ids.push_back(*e.as_object()->at("id").as_string());
  return ids;
}

TEST(BadPaths, ABootstrapOfThreeItemsWritesTheTwoGoodOnesAndLogsTheThird) {
  log::CapturedLog log;
  mc::Bootstrap boot;
  boot.items = {item("a", "/home/u/Downloads"), item("b", "/home/u/dl-\xff"), item("c", "/home/u/Downloads")};
  core::capture::PendingCapture good, bad;
  good.id = "c1";
  good.save_dir = "/home/u/Downloads";
  bad.id = "c2";
  bad.save_dir = "/home/u/\xfe";
  boot.captures = {bad, good};
  auto text = json::write_text(boot);
  ASSERT_TRUE(text.has_value()) << text.error().message();
  auto tree = json::parse(*text);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(ids_in(tree->as_object()->at("items")), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ids_in(tree->as_object()->at("captures")), std::vector<std::string>{"c1"});
  EXPECT_TRUE(log.contains("record=DownloadItem id=b")) << ::testing::PrintToString(log.sink().lines());
  EXPECT_TRUE(log.contains("record=PendingCapture id=c2")) << ::testing::PrintToString(log.sink().lines());
  EXPECT_TRUE(log.contains(kBadPath));

  auto added = json::write_text(mc::CoreEvent{mc::event::ItemsAdded{boot.items}});
  ASSERT_TRUE(added.has_value());
  auto event = json::parse(*added);
  EXPECT_EQ(ids_in(event->as_object()->at("payload")), (std::vector<std::string>{"a", "c"}));
}

TEST(BadPaths, ASingleRecordHoldingOneFailsWithTheMessage) {
  DownloadItem bad = item("b", "/home/u/dl-\xff");
  // update_item, confirm_capture and the other item answers go through the command's reply.
  auto reply = app::commands::detail::reply_of(bad);
  ASSERT_TRUE(std::holds_alternative<app::commands::ErrorReply>(reply));
  EXPECT_EQ(std::get<app::commands::ErrorReply>(reply).text, kBadPath);
  mc::ItemDetails details;
  details.item = bad;
  auto details_reply = app::commands::detail::reply_of(details);
  ASSERT_TRUE(std::holds_alternative<app::commands::ErrorReply>(details_reply));
  EXPECT_EQ(std::get<app::commands::ErrorReply>(details_reply).text, kBadPath);
  for (const mc::CoreEvent& e : {mc::CoreEvent{mc::event::ItemUpdated{bad}}, mc::CoreEvent{mc::event::Completed{bad}},
                                mc::CoreEvent{mc::event::Failed{bad}}}) {
    auto text = json::write_text(e);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().message(), kBadPath);
  }
}

}  // namespace
}  // namespace nuvex::app::records
