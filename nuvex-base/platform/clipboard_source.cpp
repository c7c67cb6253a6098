/*
 * Tests a clipboard for the exclusion formats and implements the in-memory clipboard, whose
 * methods each hold one mutex for their whole body.
 */
#include "nuvex-base/platform/clipboard_source.hpp"

#include <algorithm>

namespace nuvex::platform {

bool clipboard_excluded(ClipboardSource& source) {
  return std::ranges::any_of(kClipboardExclusionFormats, [&](std::string_view name) { return source.has_format(name); });
}

void FakeClipboardSource::set(Content content) {
  std::lock_guard lock(mutex_);
  content_ = std::move(content);
  // Zero is reserved for "unknown", so a counter that wraps from 4294967295 to 0 moves straight on
  // to 1.
  if (++sequence_ == 0) sequence_ = 1;
}

void FakeClipboardSource::set_sequence_unknown(bool unknown) {
  std::lock_guard lock(mutex_);
  unknown_ = unknown;
}

std::size_t FakeClipboardSource::text_reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

std::uint32_t FakeClipboardSource::sequence() {
  std::lock_guard lock(mutex_);
  // The counter keeps advancing while hidden, so clearing the flag reveals changes made meanwhile.
  return unknown_ ? 0 : sequence_;
}

bool FakeClipboardSource::has_format(std::string_view name) {
  std::lock_guard lock(mutex_);
  return std::ranges::find(content_.formats, name) != content_.formats.end();
}

std::optional<std::string> FakeClipboardSource::read_text() {
  std::lock_guard lock(mutex_);
  ++reads_;
  return content_.text;
}

}  // namespace nuvex::platform
