/*
 * Shows file choosers and message boxes on the main thread while the calling worker blocks for the
 * answer. run_dialog posts a step that builds and shows the dialog, then waits on a oneshot
 * channel. The step hands the sending end to connect_response, and on_response turns the response
 * code into the answer, sends it and disposes of the dialog. Cancelling, a call from the main
 * thread and an ended loop all give the caller the same empty or false answer.
 */
#include "app/gtk/gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

#include "app/gtk/web_window.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

namespace {

// The sending end of one answer, shared by the posted step and the response handler.
template <typename T>
using Answer = std::shared_ptr<concurrency::OneshotSender<T>>;

// Null for an unknown label or a window of another kind; the dialog then has no parent.
GtkWindow* parent_of(host::AppHost& host, const std::string& label) {
  auto window = std::dynamic_pointer_cast<WebWindow>(host.window(label));
  return window ? window->gtk_window() : nullptr;
}

void add_filters(GtkFileChooser* chooser, const std::vector<host::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& extension : f.extensions) {
      // "pdf" becomes "*.pdf", while "*" stays as it is, since "*.*" would miss names without a
      // dot.
      std::string pattern = extension == "*" ? "*" : "*." + extension;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// The list and each name in it belong to the caller, so every name is freed once copied. A null
// list gives an empty vector.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
    g_free(item->data);
  }
  g_slist_free(files);
  return paths;
}

// Runs `start` on the main thread; it connects the dialog's response to the sender. Waits for the
// answer; `fallback` when the loop ended first.
template <typename T, typename Start>
T run_dialog(host::AppHost& host, T fallback, Start start) {
  // The main thread would wait on itself: a dialog asked there is cancelled.
  if (host.on_main()) {
    log::warn("VANDU::windows", "a dialog was asked on the main thread; it is cancelled");
    return fallback;
  }
  auto [sender, rx] = concurrency::make_oneshot<T>();
  auto tx = std::make_shared<concurrency::OneshotSender<T>>(std::move(sender));
  host.run_on_main([tx, start = std::move(start)]() mutable { start(tx); });
  // No time limit: the worker waits as long as the dialog is open. The main loop stays free,
  // because the step returns once the dialog is shown.
  auto got = rx.recv();
  return got ? std::move(*got) : fallback;
}

GtkMessageType message_type(host::MessageKind kind) {
  switch (kind) {
    case host::MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case host::MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case host::MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// What a dialog needs when it is answered. Allocated by connect_response and deleted by
// on_response, so a dialog may be answered only once.
template <typename T>
struct Pending {
  Answer<T> tx;
  std::function<T(gint)> read;
};

template <typename T>
void on_response(GObject* dialog, gint response, gpointer data) {
  // The order matters: read may still query the dialog for its chosen files, so the dialog is
  // released last.
  auto* pending = static_cast<Pending<T>*>(data);
  (void)pending->tx->send(pending->read(response));
  delete pending;
  // A native chooser is a plain object whose one reference is ours to drop; a message box is a
  // toplevel widget that GTK holds until it is destroyed.
  if (GTK_IS_NATIVE_DIALOG(dialog)) {
    g_object_unref(dialog);
  } else {
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }
}

template <typename T>
void connect_response(gpointer dialog, Answer<T> tx, std::function<T(gint)> read) {
  auto* pending = new Pending<T>{std::move(tx), std::move(read)};
  g_signal_connect(dialog, "response", G_CALLBACK(&on_response<T>), pending);
}

}  // namespace

std::optional<std::vector<std::string>> GtkDialogs::open(const std::string& window, const host::OpenDialog& dialog) {
  using R = std::optional<std::vector<std::string>>;
  // The window label and the dialog's settings are copied into the step, which runs later on
  // another thread.
  return run_dialog<R>(host_, std::nullopt, [this, window, dialog](Answer<R> tx) {
    auto action = dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(dialog.title.c_str(), parent_of(host_, window), action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, dialog.multiple ? TRUE : FALSE);
    if (dialog.default_path) gtk_file_chooser_set_current_folder(chooser, dialog.default_path->c_str());
    // The patterns are for file names, so a folder chooser gets none.
    if (!dialog.directory) add_filters(chooser, dialog.filters);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // The raw chooser pointer stays valid because on_response calls this before dropping the
    // dialog's reference.
    connect_response<R>(native, std::move(tx), [chooser](gint response) -> R {
      if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
      return chosen_paths(chooser);
    });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  });
}

std::optional<std::string> GtkDialogs::save(const std::string& window, const host::SaveDialog& dialog) {
  using R = std::optional<std::string>;
  return run_dialog<R>(host_, std::nullopt, [this, window, dialog](Answer<R> tx) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), parent_of(host_, window),
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (dialog.default_path) {
      std::filesystem::path path(*dialog.default_path);
      std::error_code ec;
      // With an error code this does not throw; a path that cannot be examined counts as a file
      // name. An existing folder "/home/a/docs" is simply opened, "/home/a/docs/r.pdf" opens that
      // folder and proposes "r.pdf", and a bare "r.pdf" sets only the name.
      if (std::filesystem::is_directory(path, ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
      } else {
        if (path.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
      }
    }
    add_filters(chooser, dialog.filters);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    connect_response<R>(native, std::move(tx), [chooser](gint response) -> R {
      if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
      auto paths = chosen_paths(chooser);
      // An accepted choice can still yield no local path; it counts as cancelled.
      if (paths.empty()) return std::nullopt;
      return paths.front();
    });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  });
}

namespace {

bool run_message(host::AppHost& host, const std::string& window, const host::MessageDialog& dialog, bool question) {
  return run_dialog<bool>(host, false, [&host, window, dialog, question](Answer<bool> tx) {
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
    GtkWidget* box = gtk_message_dialog_new(parent_of(host, window), GTK_DIALOG_MODAL,
                                            question ? GTK_MESSAGE_QUESTION : message_type(dialog.kind),
                                            question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s",
                                            dialog.message.c_str());
    if (!dialog.title.empty()) gtk_window_set_title(GTK_WINDOW(box), dialog.title.c_str());
    // Only Yes is true. OK, No and closing the box all give false, which message() ignores.
    connect_response<bool>(box, std::move(tx), [](gint response) { return response == GTK_RESPONSE_YES; });
    gtk_widget_show(box);
  });
}

}  // namespace

// Returns only once the box is dismissed, so the worker does not run on behind it.
void GtkDialogs::message(const std::string& window, const host::MessageDialog& dialog) {
  (void)run_message(host_, window, dialog, false);
}

bool GtkDialogs::ask(const std::string& window, const host::MessageDialog& dialog) {
  return run_message(host_, window, dialog, true);
}

}  // namespace nuvex::app::gtk
