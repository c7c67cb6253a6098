#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop's clipboard as a watcher reads it: a change counter, the formats on offer and the
// text. Every call is bounded in time and callable from any thread.
namespace nuvex::platform {

// The formats by which a program that puts sensitive content on the clipboard (a password
// manager) asks watchers to leave it alone: the Windows convention, and the target that Linux
// password managers (KeePassXC, KDE's) offer.
inline constexpr std::array<std::string_view, 2> kClipboardExclusionFormats{
    "ExcludeClipboardContentFromMonitorProcessing", "x-kde-passwordManagerHint"};

class ClipboardSource {
 public:
  virtual ~ClipboardSource() = default;
  // A number that changes whenever the clipboard's content does; 0 when it cannot be known.
  virtual std::uint32_t sequence() = 0;
  // Whether the clipboard offers the format (a target name); false when it cannot be asked.
  virtual bool has_format(std::string_view name) = 0;
  // The clipboard's text; none when it holds no text or cannot be read now.
  virtual std::optional<std::string> read_text() = 0;
};

// Whether the clipboard's content is marked with one of the exclusion formats.
bool clipboard_excluded(ClipboardSource& source);

// A clipboard that a test sets. Each `set` is a new content: the sequence goes up by one, unless
// the test makes the sequence unknown (then it stays 0).
class FakeClipboardSource final : public ClipboardSource {
 public:
  struct Content {
    std::optional<std::string> text;
    std::vector<std::string> formats;
  };

  void set(Content content);
  void set_text(std::string text) { set({.text = std::move(text), .formats = {}}); }
  void set_sequence_unknown(bool unknown);
  // How many times the text was read.
  std::size_t text_reads() const;

  std::uint32_t sequence() override;
  bool has_format(std::string_view name) override;
  std::optional<std::string> read_text() override;

 private:
  mutable std::mutex mutex_;  // "fake clipboard lock"
  Content content_;
  std::uint32_t sequence_ = 1;
  bool unknown_ = false;
  std::size_t reads_ = 0;
};

}  // namespace nuvex::platform
