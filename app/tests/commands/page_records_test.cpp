// The page records as the commands and events carry them from a real Core: a stored request with
// secrets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"

namespace nuvex::app::commands {
namespace {

using core::manager::core::CoreEvent;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::json_of;

// Text that can't be parsed gives an empty list, which then fails the caller's comparison. Parsed
// text must hold an items array whose entries have a text id, as these are used unchecked.
std::vector<std::string> item_ids(const std::string& bootstrap) {
  std::vector<std::string> ids;
  auto tree = json::parse(bootstrap);
  if (!tree) return ids;
  const auto* items = tree->as_object()->at("items").as_array();
  for (const auto& item : *items) ids.push_back(*item.as_object()->at("id").as_string());
  return ids;
}

// The text of the next itemUpdated event the listener holds, or nothing.
template <typename Listener>
std::optional<std::string> next_item_updated(Listener& listener) {
  // Takes events off the listener until one fits, so those of other kinds before it are lost to
  // later calls. It does not wait: the event must have been sent before the call.
  while (auto event = listener.try_recv()) {
    if (std::holds_alternative<core::manager::core::event::ItemUpdated>(*event)) {
      auto text = json::write_text(*event);
      // A writing error is returned as text, so that it shows up in the output of the failing
      // check.
      return text ? *text : "error: " + text.error().message();
    }
  }
  return std::nullopt;
}

TEST(PageRecords, AStoredRequestReachesThePagesWithoutItsSecrets) {
  CoreApp c = CoreApp::make();
  core::manager::capture::NewDownload download;
  download.url = "http://127.0.0.1:9/s.bin";
  download.file_name = "s.bin";
  download.save_dir = c.dir.path() / "dl";
  download.request = *json::parse(
      R"({"url":"http://127.0.0.1:9/s.bin","auth":{"user":"u","password":"pa55word"},"cookies":"sid=c00kie",)"
      R"("headers":[["Authorization","Bearer t0ken"],["Accept","*/*"]]})");
  namespace capture = core::manager::capture;
  auto added = c.core->add_items({download}, capture::StartMode{capture::start_mode::Later{}});
  ASSERT_TRUE(added.has_value() && added->size() == 1);
  const std::string id = added->front().id;
  // Subscribed after the item is added and before it is updated, so that the update's event is not
  // missed.
  auto listener = c.core->subscribe();

  std::string bootstrap = json_of(call(c.app, "bootstrap"));
  ASSERT_EQ(item_ids(bootstrap), std::vector<std::string>{id});
  std::string reply = json_of(call(c.app, "update_item", "{\"id\":\"" + id + "\",\"patch\":{\"description\":\"d\"}}"));
  auto updated = next_item_updated(listener);
  ASSERT_TRUE(updated.has_value());
  // The three ways an item reaches a page: the bootstrap reply, the reply to a command and the
  // event.
  for (const std::string* text : {&bootstrap, &reply, &*updated}) {
    // The request must still be there, or leaving it out altogether would pass the search for
    // secrets below.
    EXPECT_NE(text->find(R"("request":{)"), std::string::npos) << *text;
    // The object closes right after the user name, so the name stays and the password goes with
    // its key.
    EXPECT_NE(text->find(R"("auth":{"user":"u"})"), std::string::npos) << *text;
    // One value each from the password, the cookies and the header, plus the header's name, which
    // must not appear either.
    for (const char* secret : {"pa55word", "c00kie", "t0ken", "Authorization"}) {
      EXPECT_EQ(text->find(secret), std::string::npos) << secret << " in " << *text;
    }
  }
  c.core->shutdown();
}

}  // namespace
}  // namespace nuvex::app::commands
