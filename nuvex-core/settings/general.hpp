/*
 * Holds the application's start-up, tray, dialog and deletion preferences as a plain struct and
 * ties each member to its JSON key. The record is defaulted, so a section that reads {"pulse":
 * false} still gets launch_at_startup true and start_minimized false from the initialisers.
 */
#pragma once

#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// How the application starts and behaves in the background. The member initialisers are the
// section's default; every missing key is filled from it.
struct General {
  // A member added here also needs a field in json_record below. Without one it takes part in ==
  // but is neither read nor written.
  bool launch_at_startup = true;
  bool start_minimized = false;
  bool close_to_tray = true;
  bool hide_tray_icon = false;
  bool show_capture_dialog = true;
  bool skip_dialog_for_categorized = false;
  bool show_progress_window = false;
  bool progress_window_in_background_only = false;
  bool show_completion_dialog = true;
  bool pulse = true;
  bool notifications = true;
  bool confirm_delete = true;
  bool use_trash = true;
  bool check_updates = true;
  bool remove_deleted_files = false;
  std::string language;  // empty: the system's language
  bool hide_dock_icon = false;
  friend bool operator==(const General&, const General&) = default;
};

// The parameter carries no data; its type selects the overload for General, and argument-dependent
// lookup can find it because General belongs to this namespace.
constexpr auto json_record(std::type_identity<General>) {
  using json::field;
  using G = General;
  // The strings are the names used in stored rows, exports and patches. Renaming a member is
  // harmless, but after renaming a key, older text still holds the old one, which reading passes
  // over, and the setting falls back to its default. The order of the fields is their order in the
  // compact text.
  return json::record<G>("General", field("launchAtStartup", &G::launch_at_startup),
                         field("startMinimized", &G::start_minimized), field("closeToTray", &G::close_to_tray),
                         field("hideTrayIcon", &G::hide_tray_icon), field("showCaptureDialog", &G::show_capture_dialog),
                         field("skipDialogForCategorized", &G::skip_dialog_for_categorized),
                         field("showProgressWindow", &G::show_progress_window),
                         field("progressWindowInBackgroundOnly", &G::progress_window_in_background_only),
                         field("showCompletionDialog", &G::show_completion_dialog), field("pulse", &G::pulse),
                         field("notifications", &G::notifications), field("confirmDelete", &G::confirm_delete),
                         field("useTrash", &G::use_trash), field("checkUpdates", &G::check_updates),
                         field("removeDeletedFiles", &G::remove_deleted_files), field("language", &G::language),
                         field("hideDockIcon", &G::hide_dock_icon))
      .defaulted();
}

}  // namespace nuvex::core::settings
