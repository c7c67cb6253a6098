#pragma once

#include <optional>
#include <string>
#include <vector>

// The native dialogs the pages ask for: choosing files or folders to open, a file to save, a
// message and a yes-or-no question. Each is modal to the asking window and waits for the user, so
// it is called from a worker, never from the main thread.
namespace nuvex::app::host {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "torrent"
  bool operator==(const FileFilter&) const = default;
};

struct OpenDialog {
  std::string title;
  std::optional<std::string> default_path;
  bool directory = false;  // folders instead of files
  bool multiple = false;
  std::vector<FileFilter> filters;
  bool operator==(const OpenDialog&) const = default;
};

struct SaveDialog {
  std::string title;
  std::optional<std::string> default_path;  // a folder, or a file path whose name is proposed
  std::vector<FileFilter> filters;
  bool operator==(const SaveDialog&) const = default;
};

enum class MessageKind { info, warning, error };

struct MessageDialog {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::info;
  bool operator==(const MessageDialog&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen paths; none when the user cancelled (or the window is gone).
  virtual std::optional<std::vector<std::string>> open(const std::string& window, const OpenDialog& dialog) = 0;
  virtual std::optional<std::string> save(const std::string& window, const SaveDialog& dialog) = 0;
  virtual void message(const std::string& window, const MessageDialog& dialog) = 0;
  // True for yes.
  virtual bool ask(const std::string& window, const MessageDialog& dialog) = 0;
};

}  // namespace nuvex::app::host
