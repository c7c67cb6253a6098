#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/host/main_thread.hpp"

// The events the host sends the pages. Every page that can receive them (a window's web view, a
// page on the test bridge) is registered by its window label with a sink; an event is delivered
// on the main thread, to every page in one order, with its name and its payload's JSON text.
namespace nuvex::app::host {

// Takes one event for one page, on the main thread. The payload's text is shared by every page.
using PageSink = std::function<void(const std::string& name, const std::shared_ptr<const std::string>& payload)>;

class PageEvents {
 public:
  explicit PageEvents(MainThread& main);
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Registers a page by its label; the id removes it again. Any thread.
  std::uint64_t add_page(std::string label, PageSink sink);
  void remove_page(std::uint64_t id);

  // Delivers the event to every page registered when it runs, on the main thread, in the order
  // the emits were made (one posted step per event, so every page sees the same order). Callable
  // from any thread; returns at once.
  void emit_all(std::string name, std::string payload);
  // The same for the pages of one label only.
  void emit_to(std::string label, std::string name, std::string payload);

 private:
  struct Page {
    std::uint64_t id = 0;
    std::string label;
    PageSink sink;
  };
  struct Pages {
    std::mutex mutex;  // "page list lock"
    std::uint64_t next_id = 1;
    std::vector<Page> list;
  };

  void post(std::optional<std::string> label, std::string name, std::string payload);

  MainThread& main_;
  std::shared_ptr<Pages> pages_ = std::make_shared<Pages>();
};

}  // namespace nuvex::app::host
