/*
 * Builds a tray icon with a menu on AppIndicator and keeps it up to date. build_tray first writes
 * the images, then makes the icon and its GTK menu on the main thread, since the indicator looks
 * its picture up by name in that folder. Afterwards the setters post their changes to the main
 * thread, while a menu choice travels the other way, from the GTK signal through activated to the
 * callbacks in the setup. The item map and the quiet flag belong to the main thread and have no
 * lock.
 */
#include "app/gtk/tray_indicator.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "app/gtk/tray_images.hpp"

namespace nuvex::app::gtk {
namespace {

class IndicatorTrayIcon;

// What a menu item's handler is given: the icon, not owned, and the entry's id. Each connected
// item has its own, freed along with the signal's closure.
struct ItemLink {
  IndicatorTrayIcon* icon;
  std::string id;
};

class IndicatorTrayIcon final : public host::TrayIcon, public std::enable_shared_from_this<IndicatorTrayIcon> {
 public:
  IndicatorTrayIcon(host::MainThread& main, host::TrayIconSetup setup) : main_(main), setup_(std::move(setup)) {}
  ~IndicatorTrayIcon() override {
    if (indicator_) g_object_unref(indicator_);
  }

  // Main thread.
  std::expected<void, std::string> build(const std::filesystem::path& images) {
    std::error_code ec;
    // The panel is another process with its own working directory, so a relative folder would mean
    // something else there. If the path cannot be made absolute, it is used as given.
    const std::filesystem::path absolute = std::filesystem::absolute(images, ec);
    const std::string folder = (ec ? images : absolute).string();
    // The folder is one of the icon theme's before the indicator is made. Without a panel the
    // library shows a status icon instead, and looks for its folder among the theme's: its search
    // does not stop at the list's end and reads past it (a crash, seen when slow) unless it finds
    // the folder there.
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), folder.c_str());
    indicator_ = app_indicator_new_with_path(setup_.id.c_str(), tray_image_name(setup_.image).c_str(),
                                             APP_INDICATOR_CATEGORY_APPLICATION_STATUS, folder.c_str());
    if (!indicator_) return std::unexpected("the tray icon could not be made");
    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : setup_.menu) {
      GtkWidget* item = nullptr;
      switch (entry.kind) {
        case host::TrayMenuEntry::Kind::Separator:
          item = gtk_separator_menu_item_new();
          break;
        case host::TrayMenuEntry::Kind::Check:
          item = gtk_check_menu_item_new_with_label(entry.text.c_str());
          // Set before the signal is connected below, so the initial mark does not reach the
          // callbacks as a choice.
          gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
          break;
        case host::TrayMenuEntry::Kind::Item:
          item = gtk_menu_item_new_with_label(entry.text.c_str());
          break;
      }
      // A separator has nothing to activate or relabel, so it gets neither a map entry nor a
      // handler.
      if (entry.kind != host::TrayMenuEntry::Kind::Separator) {
        items_[entry.id] = item;
        auto* link = new ItemLink{this, entry.id};
        g_signal_connect_data(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                                auto* l = static_cast<ItemLink*>(data);
                                l->icon->activated(l->id);
                              }),
                              link, +[](gpointer data, GClosure*) { delete static_cast<ItemLink*>(data); },
                              GConnectFlags{});
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    // GTK menu items start hidden, and an indicator's menu is never popped up by this code, so all
    // of them are shown here.
    gtk_widget_show_all(menu);
    // The indicator keeps the menu and the menu keeps its items, which is why `items_` can hold
    // plain pointers.
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    // The panel's middle click: the first entry, the way back to the main window.
    if (auto first = items_.find("show"); first != items_.end()) {
      app_indicator_set_secondary_activate_target(indicator_, first->second);
    }
    app_indicator_set_title(indicator_, setup_.tooltip.c_str());
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return {};
  }

  void set_image(host::TrayImage image) override {
    on_main([image](IndicatorTrayIcon& self) {
      // The last argument is the icon's description for assistive technology, not a file name.
      app_indicator_set_icon_full(self.indicator_, tray_image_name(image).c_str(), "VANDU");
    });
  }
  void set_tooltip(const std::string& text) override {
    on_main([text](IndicatorTrayIcon& self) { app_indicator_set_title(self.indicator_, text.c_str()); });
  }
  void set_visible(bool visible) override {
    on_main([visible](IndicatorTrayIcon& self) {
      app_indicator_set_status(self.indicator_, visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    });
  }
  void set_item_text(std::string_view id, const std::string& text) override {
    // `id` is only a view, and the work may run after the caller's string has gone, so the lambda
    // takes a copy. An id that is not in the map is ignored.
    on_main([id = std::string(id), text](IndicatorTrayIcon& self) {
      if (auto item = self.items_.find(id); item != self.items_.end()) {
        gtk_menu_item_set_label(GTK_MENU_ITEM(item->second), text.c_str());
      }
    });
  }
  void set_checked(std::string_view id, bool checked) override {
    on_main([id = std::string(id), checked](IndicatorTrayIcon& self) {
      auto item = self.items_.find(id);
      // An unknown id or an entry that carries no mark is left alone.
      if (item == self.items_.end() || !GTK_IS_CHECK_MENU_ITEM(item->second)) return;
      // Setting the mark activates the item; that is not the user's choice.
      self.quiet_ = true;
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item->second), checked);
      self.quiet_ = false;
    });
  }

 private:
  // Takes each item's "activate" signal. "show" goes to on_activate when the setup has one and
  // otherwise reaches on_menu like the other ids; changes made by set_checked stop at the quiet
  // flag.
  void activated(const std::string& id) {
    if (quiet_ || !setup_.on_menu) return;
    if (id == "show" && setup_.on_activate) {
      setup_.on_activate();
      return;
    }
    setup_.on_menu(id);
  }

  // Queues `work` with a weak reference, so a pending change does not keep the icon alive. If the
  // icon has gone by then, or has no indicator, the change is dropped.
  template <typename F>
  void on_main(F work) {
    std::weak_ptr<IndicatorTrayIcon> weak = weak_from_this();
    main_.run_on_main([weak, work = std::move(work)] {
      if (auto self = weak.lock(); self && self->indicator_) work(*self);
    });
  }

  host::MainThread& main_;
  host::TrayIconSetup setup_;
  AppIndicator* indicator_ = nullptr;
  // std::less<> allows a lookup by literal or view, such as "show", without building a string.
  std::map<std::string, GtkWidget*, std::less<>> items_;  // main thread
  bool quiet_ = false;                                     // main thread
};

}  // namespace

std::expected<std::shared_ptr<host::TrayIcon>, std::string> IndicatorTrayHost::build_tray(host::TrayIconSetup setup) {
  // Comes before the indicator is made, which needs the files in place; a failure here ends the
  // build with no icon.
  if (auto written = write_tray_images(images_); !written) return std::unexpected(written.error());
  // There are two layers of result: the outer one is empty when the main thread could not run the
  // work, the inner one carries the icon or the reason it was not made.
  auto built = host::call_on_main(main_, [&]() -> std::expected<std::shared_ptr<host::TrayIcon>, std::string> {
    auto icon = std::make_shared<IndicatorTrayIcon>(main_, std::move(setup));
    if (auto made = icon->build(images_); !made) return std::unexpected(made.error());
    return icon;
  });
  if (!built) return std::unexpected("the tray icon could not be made: the event loop has ended");
  return std::move(*built);
}

// Asks the session bus whether the watcher's name has an owner, blocking for up to 2 seconds. No
// bus, a failed call and a timeout all count as no tray.
bool IndicatorTrayHost::tray_is_shown_somewhere() const {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // NameHasOwner only looks the name up; it does not start a service to own it.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  bool owned = false;
  if (reply) {
    // "(b)" writes a gboolean, which is as wide as an int, so a C++ bool must not be passed in its
    // place.
    gboolean has_owner = FALSE;
    g_variant_get(reply, "(b)", &has_owner);
    owned = has_owner;
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_object_unref(bus);
  return owned;
}

}  // namespace nuvex::app::gtk
