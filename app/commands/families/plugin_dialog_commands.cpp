/*
 * Converts the arguments a page sends into host dialog descriptions, shows the dialog for the
 * calling window (`c.window`) and converts the result back into JSON. The argument records are
 * decoded through their `json_record` overloads, then a handler fills in defaults for what was
 * left out. Path dialogs answer a path or null, so a cancel is an ordinary answer and not an
 * error. No state is kept between calls.
 */
#include <optional>
#include <string>
#include <vector>

#include "app/commands/families/families.hpp"

// The native dialogs the pages ask for. Each waits for the user, so each runs on the command
// pool, never on the event loop.
namespace nuvex::app::commands {

namespace {

struct FilterArgs {
  std::string name;
  std::vector<std::string> extensions;
};
constexpr auto json_record(std::type_identity<FilterArgs>) {
  return json::record<FilterArgs>("DialogFilter", json::field("name", &FilterArgs::name),
                                  json::field("extensions", &FilterArgs::extensions));
}

// Every field may be absent; `open` then uses an empty title, files instead of folders, a single
// choice and no filters.
struct OpenArgs {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::optional<bool> directory;
  std::optional<bool> multiple;
  std::optional<std::vector<FilterArgs>> filters;
};
constexpr auto json_record(std::type_identity<OpenArgs>) {
  using A = OpenArgs;
  // The quoted names are the keys of the page's JSON and differ from the members in places
  // (`defaultPath` fills `default_path`), so a member can be renamed without touching the pages.
  return json::record<A>("DialogOpenArgs", json::field("title", &A::title),
                         json::field("defaultPath", &A::default_path), json::field("directory", &A::directory),
                         json::field("multiple", &A::multiple), json::field("filters", &A::filters));
}

struct SaveArgs {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::optional<std::vector<FilterArgs>> filters;
};
constexpr auto json_record(std::type_identity<SaveArgs>) {
  using A = SaveArgs;
  return json::record<A>("DialogSaveArgs", json::field("title", &A::title),
                         json::field("defaultPath", &A::default_path), json::field("filters", &A::filters));
}

struct FolderArgs {
  std::optional<std::string> default_path;
};
constexpr auto json_record(std::type_identity<FolderArgs>) {
  return json::record<FolderArgs>("DialogFolderArgs", json::field("defaultPath", &FolderArgs::default_path));
}

struct MessageArgs {
  std::string message;
  std::optional<std::string> title;
  std::optional<std::string> kind;  // "info", "warning", "error"
};
constexpr auto json_record(std::type_identity<MessageArgs>) {
  using A = MessageArgs;
  return json::record<A>("DialogMessageArgs", json::field("message", &A::message), json::field("title", &A::title),
                         json::field("kind", &A::kind));
}

// An absent list and an empty one give the same result, no filters; otherwise the page's order is
// kept.
std::vector<host::FileFilter> filters_of(const std::optional<std::vector<FilterArgs>>& given) {
  std::vector<host::FileFilter> filters;
  if (!given) return filters;
  for (const auto& f : *given) filters.push_back(host::FileFilter{f.name, f.extensions});
  return filters;
}

host::MessageDialog message_of(const MessageArgs& a) {
  // Comparing an empty optional with text is false, so an absent kind stays `info`, as does any
  // unlisted spelling: "Warning" with a capital gives `info`.
  host::MessageKind kind = host::MessageKind::info;
  if (a.kind == "warning") kind = host::MessageKind::warning;
  if (a.kind == "error") kind = host::MessageKind::error;
  return host::MessageDialog{a.title.value_or(""), a.message, kind};
}

json::Value path_or_null(std::optional<std::string> path) {
  if (!path) return json::Value();
  return json::Value(std::move(*path));
}

// One path, several (an array) or null for a cancel.
Handled<json::Value> open(CommandContext& c, const OpenArgs& a) {
  // Filled by position: `directory` and `multiple` are neighbouring bools, so swapping them would
  // still compile.
  host::OpenDialog dialog{a.title.value_or(""), a.default_path, a.directory.value_or(false),
                          a.multiple.value_or(false), filters_of(a.filters)};
  auto chosen = c.app.dialogs().open(std::string(c.window), dialog);
  // No answer and an empty list both become null, which also guarantees that `front()` below has
  // an element.
  if (!chosen || chosen->empty()) return json::Value();
  // The request decides the shape, not the number chosen: with `multiple` set, one chosen file
  // still answers an array of one; without it the answer is a bare string.
  if (!dialog.multiple) return json::Value(chosen->front());
  json::Array paths;
  for (auto& path : *chosen) paths.emplace_back(std::move(path));
  return json::Value(std::move(paths));
}

// The same host dialog as `open`, fixed to one folder, with no title and no filters.
Handled<json::Value> pick_folder(CommandContext& c, const FolderArgs& a) {
  host::OpenDialog dialog{"", a.default_path, true, false, {}};
  auto chosen = c.app.dialogs().open(std::string(c.window), dialog);
  if (!chosen || chosen->empty()) return json::Value();
  return json::Value(chosen->front());
}

Handled<json::Value> save(CommandContext& c, const SaveArgs& a) {
  host::SaveDialog dialog{a.title.value_or(""), a.default_path, filters_of(a.filters)};
  return path_or_null(c.app.dialogs().save(std::string(c.window), dialog));
}

Handled<NoValue> message(CommandContext& c, const MessageArgs& a) {
  c.app.dialogs().message(std::string(c.window), message_of(a));
  return NoValue{};
}

// Takes the same arguments as `message`, but hands the user's choice back as a bool.
Handled<bool> ask(CommandContext& c, const MessageArgs& a) {
  return c.app.dialogs().ask(std::string(c.window), message_of(a));
}

constexpr CommandDescriptor kPluginDialogCommands[] = {
    command<&open>("plugin:dialog|open", Runs::async, false),
    command<&pick_folder>("plugin:dialog|pick_folder", Runs::async, false),
    command<&save>("plugin:dialog|save", Runs::async, false),
    command<&message>("plugin:dialog|message", Runs::async, false),
    command<&ask>("plugin:dialog|ask", Runs::async, false),
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandDescriptor> plugin_dialog_commands() { return kPluginDialogCommands; }

}  // namespace nuvex::app::commands
