#include "app/gtk/file_drop.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/shell/log_target.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

namespace {

constexpr std::string_view kDropTarget = shell::kWindowsTarget;

// One step of a drag as the page gets it; `paths` only on a drop.
struct FileDropStep {
  std::string type;
  std::optional<std::vector<std::string>> paths;
};
constexpr auto json_record(std::type_identity<FileDropStep>) {
  using json::field;
  return json::record<FileDropStep>("FileDropStep", field("type", &FileDropStep::type),
                                    field("paths", &FileDropStep::paths).omitted_when_absent());
}

bool local_host(const char* host) {
  if (!host || !*host) return true;
  return g_ascii_strcasecmp(host, "localhost") == 0 || g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

std::string_view trimmed(std::string_view line) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.empty() && space(line.front())) line.remove_prefix(1);
  while (!line.empty() && space(line.back())) line.remove_suffix(1);
  return line;
}

// One file URI as a local path; none (and why, logged at debug) otherwise.
std::optional<std::string> local_path(const std::string& uri) {
  gchar* host = nullptr;
  GError* error = nullptr;
  gchar* path = g_filename_from_uri(uri.c_str(), &host, &error);
  std::optional<std::string> out;
  if (!path) {
    log::debug(kDropTarget, std::string("file drop: not a file URI: ") + (error ? error->message : "?"));
  } else if (!local_host(host)) {
    log::debug(kDropTarget, "file drop: a file of another host is left out");
  } else if (!g_utf8_validate(path, -1, nullptr)) {
    log::debug(kDropTarget, "file drop: a path that is not UTF-8 is left out");
  } else {
    out = path;
  }
  if (error) g_error_free(error);
  g_free(host);
  g_free(path);
  return out;
}

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uri_list(GdkDragContext* context) {
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next) {
    if (GDK_POINTER_TO_ATOM(l->data) == uri_list_atom()) return true;
  }
  return false;
}

// What the view knows of the drag it is taking; one drag at a time.
struct FileDrops {
  std::function<void(const std::string&)> send;
  GdkDragContext* context = nullptr;  // held: the drag being taken
  enum class Seen { asking, files, other } seen = Seen::asking;
  bool inside = false;    // "enter" sent and no "leave" since
  bool dropping = false;  // dropped; the data is on its way
  guint time = 0;         // of the motion or drop that asked for the data
  // Held: the drags whose data was asked for and has not come yet. Data for one of them is ours
  // even once another drag is being taken, and never reaches WebKit.
  std::vector<GdkDragContext*> asked;

  ~FileDrops() {
    forget();
    for (GdkDragContext* c : asked) g_object_unref(c);
  }
  void forget() {
    if (context) g_object_unref(context);
    context = nullptr;
    seen = Seen::asking;
    inside = false;
    dropping = false;
  }
  void take(GdkDragContext* next) {
    forget();
    context = GDK_DRAG_CONTEXT(g_object_ref(next));
  }
  void ask(GtkWidget* widget, guint at) {
    time = at;
    asked.push_back(GDK_DRAG_CONTEXT(g_object_ref(context)));
    gtk_drag_get_data(widget, context, uri_list_atom(), at);
  }
  // Whether the data was asked for here (and no longer awaited).
  bool answered(GdkDragContext* c) {
    auto it = std::find(asked.begin(), asked.end(), c);
    if (it == asked.end()) return false;
    g_object_unref(*it);
    asked.erase(it);
    return true;
  }
  void enter_or_over() {
    send(file_drop_payload(inside ? "over" : "enter"));
    inside = true;
  }
};

gboolean on_drop_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* drops = static_cast<FileDrops*>(data);
  if (context != drops->context) {
    if (!offers_uri_list(context)) return FALSE;  // WebKit's own
    drops->take(context);
    drops->ask(widget, time);  // the status follows with the data
    return TRUE;
  }
  switch (drops->seen) {
    case FileDrops::Seen::asking: break;
    case FileDrops::Seen::files:
      gdk_drag_status(context, GDK_ACTION_COPY, time);
      drops->enter_or_over();
      break;
    case FileDrops::Seen::other: gdk_drag_status(context, GdkDragAction(0), time); break;
  }
  return TRUE;
}

void on_drop_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* drops = static_cast<FileDrops*>(data);
  if (context != drops->context) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (drops->inside) drops->send(file_drop_payload("leave"));
  drops->inside = false;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* drops = static_cast<FileDrops*>(data);
  if (context != drops->context) return FALSE;
  if (drops->seen == FileDrops::Seen::other) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    drops->forget();
    return TRUE;
  }
  drops->dropping = true;
  if (drops->seen == FileDrops::Seen::asking) {
    drops->time = time;  // the data asked for on the first motion finishes the drop
  } else {
    drops->ask(widget, time);
  }
  return TRUE;
}

void on_drop_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint,
                  gpointer data) {
  auto* drops = static_cast<FileDrops*>(data);
  if (!drops->answered(context)) return;  // WebKit's own
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (context != drops->context) return;  // a drag no longer taken
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  const std::vector<std::string> paths =
      bytes && length > 0 ? local_paths_of_uri_list({reinterpret_cast<const char*>(bytes), std::size_t(length)})
                          : std::vector<std::string>{};
  if (drops->dropping) {
    if (drops->inside) drops->send(file_drop_payload("leave"));
    if (!paths.empty()) drops->send(file_drop_payload("drop", paths));
    log::debug(kDropTarget, "files dropped", {{"count", std::to_string(paths.size())}});
    gtk_drag_finish(context, paths.empty() ? FALSE : TRUE, FALSE, drops->time);
    drops->forget();
    return;
  }
  if (paths.empty()) {
    drops->seen = FileDrops::Seen::other;
    gdk_drag_status(context, GdkDragAction(0), drops->time);
    return;
  }
  drops->seen = FileDrops::Seen::files;
  gdk_drag_status(context, GDK_ACTION_COPY, drops->time);
  drops->enter_or_over();
}

}  // namespace

std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const std::size_t end = uri_list.find('\n');
    const std::string_view line = trimmed(uri_list.substr(0, end));
    uri_list.remove_prefix(end == std::string_view::npos ? uri_list.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = local_path(std::string(line))) paths.push_back(std::move(*path));
  }
  return paths;
}

std::string file_drop_payload(std::string_view type, const std::vector<std::string>& paths) {
  FileDropStep step{std::string(type), type == "drop" ? std::optional(paths) : std::nullopt};
  auto text = json::write_text(step);
  if (text) return std::move(*text);
  // Only a path that is not UTF-8 fails, and those were left out when the list was read.
  log::warn(kDropTarget, "file drop: the step could not be written: " + text.error().message());
  return json::write_text(FileDropStep{std::string(type), std::nullopt}).value_or(std::string());
}

void take_file_drops(WebKitWebView* view, std::function<void(const std::string& payload)> send) {
  auto* drops = new FileDrops();
  drops->send = std::move(send);
  g_object_set_data_full(G_OBJECT(view), "vandu-file-drops", drops, [](gpointer p) { delete static_cast<FileDrops*>(p); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drop_motion), drops);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drop_leave), drops);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drops);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drop_data), drops);
}

}  // namespace nuvex::app::gtk
