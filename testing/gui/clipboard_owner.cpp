// A program that owns the CLIPBOARD selection with a text, for the clipboard watcher's tests.
//   vandu-clipboard-owner LOG TEXT [--hint]
// Offers TEXT as UTF8_STRING, text/plain;charset=utf-8, TEXT and STRING, and with --hint also the
// target "x-kde-passwordManagerHint" (answered "secret"), as password managers do. Writes "ready"
// to LOG once it owns the selection and "request TARGET" for every request of one of its targets;
// ends when another program takes the selection.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

FILE* log_file = nullptr;
std::string offered;

void note(const std::string& line) {
  std::fprintf(log_file, "%s\n", line.c_str());
  std::fflush(log_file);
}

void on_get(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(data));
  note(std::string("request ") + (target ? target : "?"));
  g_free(target);
  if (info == 1) {
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>("secret"), 6);
  } else {
    gtk_selection_data_set_text(data, offered.c_str(), static_cast<gint>(offered.size()));
  }
}

void on_clear(GtkClipboard*, gpointer) { gtk_main_quit(); }

gboolean take(gpointer hinted) {
  std::vector<GtkTargetEntry> targets = {
      {const_cast<gchar*>("UTF8_STRING"), 0, 0}, {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 0},
      {const_cast<gchar*>("TEXT"), 0, 0}, {const_cast<gchar*>("STRING"), 0, 0}};
  if (GPOINTER_TO_INT(hinted)) targets.push_back({const_cast<gchar*>("x-kde-passwordManagerHint"), 0, 1});
  if (!gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), targets.data(),
                                   static_cast<guint>(targets.size()), on_get, on_clear, nullptr)) {
    note("failed");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  note("ready");
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vandu-clipboard-owner LOG TEXT [--hint]\n");
    return 2;
  }
  log_file = std::fopen(argv[1], "a");
  if (!log_file) return 1;
  offered = argv[2];
  const bool hinted = argc > 3 && std::strcmp(argv[3], "--hint") == 0;
  gtk_init(nullptr, nullptr);
  g_idle_add(take, GINT_TO_POINTER(hinted ? 1 : 0));
  gtk_main();
  return 0;
}
