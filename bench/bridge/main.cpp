// bench-bridge [batches] [fan-out seconds]: the page bridge in WebKitGTK (under a display; run it
// with testing/gui/run-gui-test), with a Core in a temporary data folder and the tests' minimal
// page:
//   - round trips from the page: a synchronous command (`media_jobs`, which refuses at once), an
//     asynchronous one (`item_details` of an unknown id, answered null from the command pool) and
//     a bare echo handler in the same view; `batches` batches of 20 calls each, timed in the page
//     (WebKit's clock is coarse, so each sample is a batch's mean per call); median and p99;
//   - fan-out: `progress` of 32 items at 4 Hz to five windows, while a 10 ms main-loop timer
//     measures how late it runs; p99 and the worst lateness.
#include <jsc/jsc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/recording_opener.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace {

using namespace nuvex;
namespace gtk = nuvex::app::gtk;

constexpr int kBatch = 20;

bool spin_until(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
  return true;
}

std::string run(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          out->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          out->text = std::string("error: ") + (error ? error->message : "?");
          if (error) g_error_free(error);
        }
        out->done = true;
      },
      &outcome);
  spin_until([&] { return outcome.done; });
  return outcome.text;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Per-call means of `batches` batches of `call` (a JS expression giving a promise).
std::vector<double> time_calls(WebKitWebView* view, const std::string& call, int batches) {
  std::string body = "const out = []; for (let b = 0; b < " + std::to_string(batches) +
                     "; b++) { const t = performance.now(); for (let i = 0; i < " + std::to_string(kBatch) +
                     "; i++) { try { await " + call + "; } catch (e) {} } out.push((performance.now() - t) / " +
                     std::to_string(kBatch) + "); } return JSON.stringify(out);";
  auto parsed = json::parse(run(view, body));
  std::vector<double> out;
  if (parsed && parsed->is_array()) {
    for (const auto& v : *parsed->as_array()) {
      if (const double* d = v.as_f64()) out.push_back(*d);
      else if (const auto* u = v.as_u64()) out.push_back(static_cast<double>(*u));
    }
  }
  return out;
}

void report(const char* what, const std::vector<double>& ms) {
  std::printf("%-28s median %.3f ms  p99 %.3f ms  (%zu batches of %d)\n", what, percentile(ms, 0.5),
              percentile(ms, 0.99), ms.size(), kBatch);
}

std::string progress_payload() {
  std::string out = R"({"type":"progress","payload":[)";
  for (int i = 0; i < 32; ++i) {
    if (i) out += ",";
    out += R"({"id":"item-)" + std::to_string(i) +
           R"(","status":"downloading","downloaded":123456789,"size":987654321,"speed":4194304,"etaSecs":120,"connections":8,"detail":null})";
  }
  return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  const int batches = argc > 1 ? std::atoi(argv[1]) : 200;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  gtk_init(&argc, &argv);

  char scratch[] = "/tmp/bench-bridge-XXXXXX";
  if (!mkdtemp(scratch)) return 1;
  const std::filesystem::path dir(scratch);
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  core::manager::core::CoreOptions options;
  options.data_dir = dir / "data";
  options.download_dir = core::settings::fixed_download_dir(dir / "downloads");
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  auto core = core::manager::core::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "core: %s\n", core.error().c_str());
    return 1;
  }
  auto app = std::make_shared<app::commands::HeadlessApp>(*core);
  gtk::GtkHost host("org.vandu.BenchBridge");
  app::host::PageEvents events(host);
  app::host::RecordingOpener opener;
  auto bundle = gtk::PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
  if (!bundle) return 1;
  gtk::WebContext context(dir / "data", std::move(*bundle));

  std::vector<std::shared_ptr<gtk::WebWindow>> windows;
  for (int i = 0; i < 5; ++i) {
    gtk::WindowShape shape = gtk::main_window_shape();
    shape.label = i == 0 ? "main" : "progress-" + std::to_string(i);
    windows.push_back(gtk::WebWindow::create(host, context, shape, opener, {}, gtk::PageBridge{app, &events}));
  }
  for (auto& w : windows) spin_until([&] { return !webkit_web_view_is_loading(w->view()); });

  // The bare echo handler: the same view, a handler that answers at once with what it got.
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(windows[0]->view());
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
                     webkit_script_message_reply_return_value(reply, value);
                     return TRUE;
                   }),
                   nullptr);

  WebKitWebView* view = windows[0]->view();
  report("echo handler", time_calls(view, "window.webkit.messageHandlers.echo.postMessage({cmd: 'x', args: {}})", batches));
  report("sync command (media_jobs)", time_calls(view, "invoke('media_jobs')", batches));
  report("async command (item_details)", time_calls(view, "invoke('item_details', {id: 'none'})", batches));

  for (auto& w : windows) run(w->view(), "window.got = 0; window.__VANDU__.listen('core', p => { got += p.payload.length; }); return 1;");
  std::vector<double> late_ms;
  gint64 expected = g_get_monotonic_time() + 10000;
  struct Probe {
    gint64* expected;
    std::vector<double>* late;
  } probe{&expected, &late_ms};
  guint timer = g_timeout_add(10, [](gpointer data) -> gboolean {
    auto* p = static_cast<Probe*>(data);
    gint64 now = g_get_monotonic_time();
    p->late->push_back(static_cast<double>(std::max<gint64>(0, now - *p->expected)) / 1000.0);
    *p->expected = now + 10000;
    return G_SOURCE_CONTINUE;
  }, &probe);
  std::atomic<bool> done{false};
  const std::string payload = progress_payload();
  std::thread emitter([&] {
    for (int tick = 0; tick < seconds * 4; ++tick) {
      events.emit_all("core", payload);
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    done = true;
  });
  spin_until([&] { return done.load(); });
  emitter.join();
  g_source_remove(timer);
  std::printf("fan-out to 5 windows          probe late p99 %.3f ms  worst %.3f ms  (%zu probes, %d events)\n",
              percentile(late_ms, 0.99), percentile(late_ms, 1.0), late_ms.size(), seconds * 4);
  std::printf("events counted by the pages: %s\n", run(windows[4]->view(), "return String(got);").c_str());
  std::filesystem::remove_all(dir);
  return 0;
}
