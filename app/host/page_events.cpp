/*
 * Fans events out to registered pages: each emit becomes one posted main-thread step, which picks
 * its receivers only when it runs, so a page added after the emit but before the step still gets
 * the event.
 */
#include "app/host/page_events.hpp"

namespace nuvex::app::host {

PageEvents::PageEvents(MainThread& main) : main_(main) {}

std::uint64_t PageEvents::add_page(std::string label, PageSink sink) {
  std::lock_guard lock(pages_->mutex);
  std::uint64_t id = pages_->next_id++;
  pages_->list.push_back(Page{id, std::move(label), std::move(sink)});
  return id;
}

void PageEvents::remove_page(std::uint64_t id) {
  std::lock_guard lock(pages_->mutex);
  // An unknown id changes nothing; a delivery that has already copied the sink still calls it.
  std::erase_if(pages_->list, [id](const Page& page) { return page.id == id; });
}

void PageEvents::emit_all(std::string name, std::string payload) {
  post(std::nullopt, std::move(name), std::move(payload));
}

void PageEvents::emit_to(std::string label, std::string name, std::string payload) {
  post(std::move(label), std::move(name), std::move(payload));
}

void PageEvents::post(std::optional<std::string> label, std::string name, std::string payload) {
  auto text = std::make_shared<const std::string>(std::move(payload));
  // Capturing the shared list rather than `this` keeps the list alive if this object goes before
  // the step runs.
  main_.run_on_main([pages = pages_, label = std::move(label), name = std::move(name), text] {
    // The sinks are copied under the lock and called after it: a sink may register or remove pages.
    std::vector<PageSink> sinks;
    {
      std::lock_guard lock(pages->mutex);
      for (const Page& page : pages->list) {
        if (!label || page.label == *label) sinks.push_back(page.sink);
      }
    }
    for (const PageSink& sink : sinks) sink(name, text);
  });
}

}  // namespace nuvex::app::host
